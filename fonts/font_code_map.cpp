#include "fonts/font_code_map.h"

namespace scryva {

void SingleByteCodeMap::Decode(const uint8_t*& cursor, const uint8_t* /*end*/,
                               DecodedGlyph& out) const {
  const uint8_t code = *cursor++;
  out = DecodedGlyph{};
  out.glyph = glyphs[code];
  out.advance = widths[code];
  out.word_space = code == 32;
}

}  // namespace scryva
