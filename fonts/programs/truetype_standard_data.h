#pragma once
// Built-in tables the TrueType program reads names and characters through.

#include <cstdint>

namespace scryva {

// The 258 standard Macintosh glyph names in their published order; entries 1, 2 and 172 are
// named after the characters they stand for ("uni0000", "uni000D", "uni00A0").
extern const char* const kMacStandardGlyphNames[258];

// The UTF-16 value of each WinAnsiEncoding code (0 for codes 0-31; the unused codes above 126
// are the bullet, 160 the space, 173 the hyphen).
extern const uint16_t kWinAnsiUnicode[256];

}  // namespace scryva
