#pragma once
// Glyph names to the Unicode characters they stand for, and the Unicode tables of the
// standard one-byte encodings.

#include <cstdint>
#include <span>
#include <string_view>

namespace scryva {

struct GlyphListEntry {
  const char* name;
  uint16_t value;
};

// Sorted by byte-wise comparison of the names.
std::span<const GlyphListEntry> GlyphList();
// The UTF-16 value of a glyph name; 0 for a name the list lacks.
uint16_t GlyphListValue(std::string_view name);
// The UTF-16 value a glyph name stands for: the list's value, else a uniXXXX or uXXXX name's
// character (below U+10000, not a surrogate), each tried again without a suffix after the
// first period (one.os, a.sc); 0 for any other name.
uint16_t GlyphNameValue(std::string_view name);
// GlyphNameValue, else for one or two letters followed by two or three decimal digits (a65,
// cid97) the digits' number when it is a printable Latin-1 character; 0 for any other name.
// Type 3 font makers name glyphs so by the code of the character they draw.
uint16_t GlyphNameOrNumberValue(std::string_view name);
// The 256 UTF-16 values of MacRomanEncoding, WinAnsiEncoding or MacExpertEncoding; null for
// any other name (PDFDocEncoding too).
const uint16_t* EncodingUnicodeTable(std::string_view name);

}  // namespace scryva
