#pragma once
// Characters to the glyphs that stand in for them when a font's own program cannot draw:
// the standard glyphs of the substitute programs, and the script of characters those lack
// (which a platform face then draws).

#include <cstdint>

namespace scryva {

// The standard glyph (its index among StandardGlyphNames) that draws a Unicode character;
// 0 (.notdef, which draws nothing) when none does.
uint32_t StandardGlyphOfUnicode(uint32_t value);

// The platform character set of the script a character belongs to, for the scripts that a
// platform face draws in place of the substitutes (Arabic, Hebrew, Greek, Cyrillic, Thai);
// kAnsiCharset for every other character.
uint8_t ScriptCharsetOf(uint32_t value);

// The first character of a list of UTF-16 units: a surrogate pair is one code point above
// 0xFFFF.
uint32_t FirstCodePoint(const uint32_t* begin, const uint32_t* end);

}  // namespace scryva
