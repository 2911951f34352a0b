#pragma once
// The glyphs of one text-showing operation a piece at a time: a run of a hundred thousand
// glyphs is painted piece by piece, each piece's records dropped before the next is made,
// rather than holding a record for every glyph at once.

#include <cstddef>
#include <cstdint>

#include "content/operators/packed_text_array.h"
#include "content/text/glyph_run.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

class GlyphRunPieces {
 public:
  // Tj: one string.
  GlyphRunPieces(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}
  // TJ: strings and adjustments.
  explicit GlyphRunPieces(const PackedTextArray& array)
      : next_(array.begin()), end_(array.end()) {}

  // Appends the next glyphs, at most `most`, to `run`, moving `tm` past them and past the
  // adjustments among them; false once the operation's last glyph and adjustment are in.
  bool AppendNext(GlyphRun& run, FixedMatrix& tm, size_t most);

 private:
  const uint8_t* bytes_ = nullptr;
  size_t length_ = 0;
  size_t offset_ = 0;
  PackedTextArray::Iterator next_{nullptr};
  PackedTextArray::Iterator end_{nullptr};
};

}  // namespace scryva
