#pragma once
// The destination of a go-to action that names another document.

#include <cstdint>
#include <optional>

#include "pdf/objects/pdf_object.h"
#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"
#include "runtime/typed_buffer.h"

namespace scryva {

enum class DestinationKind : int32_t {
  kNone = 0,
  kNamedByName = 1,    // a named destination given as a name
  kNamedByString = 2,  // a named destination given as a string
  kExplicit = 3,       // [page /Fit ...]
};

// One of the up to four numbers that follow an explicit destination's fit name.
struct DestinationParameter {
  bool present = false;
  Fixed value = 0;
};

struct ExplicitDestinationRecord {
  explicit ExplicitDestinationRecord(EngineContext& ctx) : fit(ctx) {}
  int32_t page_number = 0;
  // The fit name's text ("Fit", "XYZ", ...), without a terminator.
  ByteBuffer fit;
  DestinationParameter parameters[4];
  // The box of the page the view shows the destination on.
  FixedRect page_box;
};

struct DestinationRecord {
  explicit DestinationRecord(EngineContext& ctx) : text(ctx) {}
  DestinationKind kind = DestinationKind::kNone;
  // A name's text followed by a zero byte, or a string's bytes.
  ByteBuffer text;
  std::optional<ExplicitDestinationRecord> explicit_destination;
};

// What an explicit destination needs of the view that will show it.
class DestinationView {
 public:
  // The box of the page the destination is shown on: `page_index` when the view shows that
  // page, else its current page; in the view's rotation.
  virtual FixedRect DestinationPageBox(int32_t page_index) = 0;

 protected:
  ~DestinationView() = default;
};

// A destination value (the D entry of a remote go-to action): a name gives kind 1, a string
// kind 2, an array kind 3 through ExplicitDestination; anything else is runtime code 2.
// `page_index` is the page the view should prefer.
void ParseDestination(DestinationView& view, DestinationRecord& out, const PdfObject& destination,
                      int32_t page_index);
// [page /Fit a b c d]: the page is a page number (an integer: another document's pages cannot
// be referenced, so a reference is runtime code 2); element 1 must be a name; elements 2 to
// 5, when present and not null, must be numbers (runtime code 2 otherwise).
void ExplicitDestination(DestinationView& view, DestinationRecord& out, const PdfObject& array,
                         int32_t page_index);

}  // namespace scryva
