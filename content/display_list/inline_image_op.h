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

  // The dictionary cannot be read, decoding met a filter or feature the engine does not
  // support, or the data were malformed before any sample decoded: the image draws nothing
  // (the page warns that an image could not be drawn).
  bool skip = false;
  // Drawn from what decoded: its data failed part-way (the rest of its samples are zero), or
  // did not end where its size said (its end was found further on). The page tells the reader.
  bool in_part = false;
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
// and its data end at the first EI that stands alone. Runtime code 5 while decoding marks the
// image skipped, and malformed filtered data keep the rows decoded before it (skipped when
// none were); reading goes on to that EI. EI follows the data, after at most one stray byte and
// white space; where it does not, the image ends at the next EI that stands as a keyword
// within its size and a margin, and is drawn in part. Runtime code 2 for JBIG2Decode, or where
// no such EI is found.
InlineImageOp* RecordInlineImage(EngineContext& ctx, Arena& arena,
                                 const OptionalObject& resources, const PdfValue& dictionary,
                                 InputStream& stream);

}  // namespace scryva
