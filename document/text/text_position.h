#pragma once
// Where a character lies in a page's content: the key of search matches, selections and
// highlights. It is the content position that every consumer counts (the page index as the
// run, the operator, the string within the operator, the glyph within the string, the
// character within the glyph, the end flag of a range's end) plus the glyph's character count,
// which no comparison reads.

#include <cstdint>

#include "content/consumer/content_position.h"
#include "runtime/key_order.h"

namespace scryva {

struct TextPosition {
  ContentPosition at;
  uint8_t char_count = 0;

  int32_t PageIndex() const { return at.run; }
  uint32_t OperatorIndex() const { return at.operator_count; }
  uint32_t RunIndex() const { return at.first_counter; }
  uint32_t GlyphIndex() const { return at.second_counter; }
  uint8_t CharIndex() const { return at.byte; }
  bool EndFlag() const { return at.flag; }
};

struct TextRange {
  TextPosition start;
  TextPosition end;
};

// Lexicographic over page, operator, run, glyph, character and end flag (a position without
// the flag first); the character count is not compared.
inline bool SixPartKeyLess(const TextPosition& a, const TextPosition& b) {
  return CompareSixPartKeys(a.at.Key(), b.at.Key()) < 0;
}
inline bool SixPartKeyGreater(const TextPosition& a, const TextPosition& b) {
  return CompareSixPartKeys(a.at.Key(), b.at.Key()) > 0;
}

inline void ClearTextRange(TextRange& range) { range = TextRange{}; }

}  // namespace scryva
