#pragma once
// The characters of the ZapfDingbats font: its glyphs are named a1 to a191, names no glyph
// list knows, and its own encoding is the order the Unicode Dingbats block was made from.

#include <cstdint>
#include <string_view>

namespace scryva {

// The character of a code in the font's own encoding; 0 for a code without a glyph.
uint16_t DingbatsCodeValue(uint8_t code);
// The character of one of the font's glyph names (a1 ... a191, space); 0 for any other name.
uint16_t DingbatsNameValue(std::string_view name);

}  // namespace scryva
