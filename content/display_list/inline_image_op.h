#pragma once
// An inline image as the display list keeps it: its data decoded once while the content is
// recorded, so that every replay draws from memory.

#include <cstdint>

#include "content/operators/recorded_operator.h"

namespace scryva {

class Arena;
class EngineContext;
class InputStream;
class OptionalObject;
struct PdfValue;

// Lives in the list's arena; everything it points to does too.
class InlineImageOp final : public RecordedOperator {
 public:
  RecordedOperatorKind Kind() const override { return kRecordedInlineImage; }

  // The dictionary cannot be read, or decoding met a filter or feature the engine does not
  // support: the image draws nothing (the page warns that an image could not be drawn).
  bool skip = false;
  // A deep copy of the image's dictionary, read again at each replay (its colour space
  // resolves against the resources and colour context of the replay).
  const PdfValue* dictionary = nullptr;
  // Every row of the decoded data, packed.
  const uint8_t* samples = nullptr;
  int64_t size = 0;
};

// Reads the inline image whose dictionary is `dictionary` and whose data starts at `stream`'s
// position: checks the dictionary, decodes all rows into `arena` and consumes the data and the
// EI after it. A dictionary that cannot be read (runtime code 2 or 5) marks the image skipped
// and its data end at the first EI that stands alone. Runtime code 2 for JBIG2Decode or a
// missing EI (at most one stray byte may stand between the data and the white space before
// it). Runtime code 5 while decoding marks the image skipped and reading goes on to EI.
InlineImageOp* RecordInlineImage(EngineContext& ctx, Arena& arena,
                                 const OptionalObject& resources, const PdfValue& dictionary,
                                 InputStream& stream);

}  // namespace scryva
