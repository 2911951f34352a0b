#pragma once
// The fonts every reader has: the fourteen standard names, their metrics and widths, the
// standard glyph order, and the glyph-name encodings.

#include <cstdint>
#include <span>
#include <string_view>

namespace scryva {

class EngineContext;

inline constexpr int32_t kStandardGlyphCount = 230;
inline constexpr int32_t kStandardSymbolIndex = 12;
inline constexpr int32_t kStandardDingbatsIndex = 13;
inline constexpr int32_t kNonStandardFontIndex = 14;

// 0-3 Courier, 4-7 Helvetica, 8-11 Times (each: regular, bold, italic, bold italic), 12
// Symbol, 13 ZapfDingbats, 14 any other name; the common TrueType names count too.
int32_t StandardFontIndex(std::string_view base_font);

// What a font descriptor would say of a standard font (indexes 0-11).
struct StandardFontMetrics {
  uint32_t flags = 0;
  int16_t stem_v = 0;
  int16_t cap_height = 0;
  int16_t x_height = 0;
  int16_t italic_angle = 0;
};
// Indexes 0-11; runtime code 2 outside.
const StandardFontMetrics& StandardMetrics(EngineContext& ctx, int32_t index);

// The 230 glyph names of the standard order: the first 229 CFF standard strings (".notdef"
// to "zcaron"), then "Euro".
std::span<const char* const> StandardGlyphNames();
// The standard index of a glyph name, or -1.
int32_t StandardGlyphIndex(std::string_view name);
// The standard indexes in the order of their names (strcmp), the order StandardGlyphIndex
// searches: of equal names it finds the first.
std::span<const int16_t> StandardGlyphsByName();

// The widths (1/1000 em) by standard glyph index of a standard index other than Symbol:
// Courier's 600 throughout, Helvetica (also for 13, 14 and anything else), Helvetica-Bold,
// the four Times faces.
std::span<const uint16_t, kStandardGlyphCount> StandardFontWidths(int32_t index);
// The Symbol font's width of a glyph name, or -1.
int32_t SymbolGlyphWidth(std::string_view name);
// The same of Symbol (12) or ZapfDingbats (13, any other index is Symbol).
int32_t SymbolicGlyphWidth(int32_t index, std::string_view name);

// 256 glyph names by code (null: no glyph).
using EncodingNames = std::span<const char* const, 256>;
EncodingNames StandardEncodingNames();
// The Symbol font's own encoding.
EncodingNames SymbolEncodingNames();
// The own encoding of Symbol (12) or ZapfDingbats (13, any other index is Symbol).
EncodingNames SymbolicEncodingNames(int32_t index);
// MacRomanEncoding, MacExpertEncoding, WinAnsiEncoding, and PDFDocEncoding read as
// WinAnsiEncoding; runtime code 2 for any other name.
EncodingNames EncodingGlyphNames(EngineContext& ctx, std::string_view name);
bool IsStandardEncodingName(std::string_view name);

}  // namespace scryva
