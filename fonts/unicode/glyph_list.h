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
// The 256 UTF-16 values of MacRomanEncoding, WinAnsiEncoding or MacExpertEncoding; null for
// any other name (PDFDocEncoding too).
const uint16_t* EncodingUnicodeTable(std::string_view name);

}  // namespace scryva
