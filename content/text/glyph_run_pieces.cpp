#include "content/text/glyph_run_pieces.h"

#include <algorithm>

namespace scryva {

bool GlyphRunPieces::AppendNext(GlyphRun& run, FixedMatrix& tm, size_t most) {
  size_t appended = 0;
  // A string's bytes bound its glyphs; an array's strings are not counted ahead.
  run.ReserveGlyphs(next_ == end_ ? std::min(most, length_ - offset_) : most);
  for (;;) {
    if (offset_ < length_) {
      const size_t before = run.Count();
      offset_ += run.AppendStringPart(bytes_ + offset_, length_ - offset_, most - appended, tm);
      appended += run.Count() - before;
      // The piece is full inside the string.
      if (offset_ < length_) return true;
    }
    if (next_ == end_) return false;
    if (appended >= most) return true;
    const TextArrayElement element = *next_;
    ++next_;
    if (element.type == TextArrayElement::kNumber) {
      run.MovePen(element.number, tm);
    } else {
      bytes_ = element.bytes;
      length_ = element.length;
      offset_ = 0;
    }
  }
}

}  // namespace scryva
