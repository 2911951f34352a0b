#pragma once
// Marked content: which structure element the content that follows belongs to.

#include <cstdint>

#include "content/operators/recorded_operator.h"
#include "pdf/objects/pdf_value.h"

namespace scryva {

class Arena;
class ContentScope;
class EngineContext;
class ObjectResolver;

// BMC, BDC, MP and DP, resolved when recorded: the marked-content identifier when the
// properties carry an integer MCID and the content's object has StructParents, the
// StructParents value, and the document the identifier is resolved in.
class MarkedContentOp final : public RecordedOperator {
 public:
  RecordedOperatorKind Kind() const override { return kRecordedMarkedContent; }

  bool mcid_present = false;
  // Optional content that the document's default view turns off: painting stops until the
  // matching EMC.
  bool hidden = false;
  int32_t mcid = 0;
  int32_t struct_parents = 0;
  ObjectResolver* document = nullptr;
};

// Builds the record on `arena` from BDC's properties operand (a name looked up in the
// scope's Properties resources, or an inline dictionary), or from none. An MCID is kept only
// when it is an integer and the scope's object has StructParents (an integer: runtime code 2
// otherwise); without StructParents it is dropped, whichever form the properties take. A
// named property that is an optional-content group or membership dictionary sets `hidden`
// when the document's default configuration turns it off.
// Runtime code 2 for a properties operand of another type.
MarkedContentOp* BuildMarkedContentOp(EngineContext& ctx, Arena& arena, const ContentScope& scope,
                                      const PdfValue* properties);

}  // namespace scryva
