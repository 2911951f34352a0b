#include "fonts/substitute_glyphs.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "fonts/standard_fonts.h"
#include "fonts/unicode/glyph_list.h"
#include "platform/fonts/device_context.h"

namespace scryva {
namespace {

// Characters whose glyph list name is not a standard glyph, drawn by one that looks alike.
constexpr std::pair<uint16_t, const char*> kLookAlikes[] = {
    {0x00A0, "space"},     {0x00AD, "hyphen"},      {0x2010, "hyphen"},
    {0x2011, "hyphen"},    {0x2012, "endash"},      {0x2015, "emdash"},
    {0x2212, "minus"},     {0x2032, "quoteright"},  {0x2033, "quotedbl"},
    {0x02BC, "quoteright"}, {0x2007, "space"},      {0x2009, "space"},
    {0x200A, "space"},     {0x202F, "space"},       {0x2002, "space"},
    {0x2003, "space"},     {0x2219, "periodcentered"}, {0x2215, "slash"},
};

struct UnicodeGlyph {
  uint32_t value;
  uint16_t glyph;
};

struct UnicodeGlyphTable {
  std::array<UnicodeGlyph, kStandardGlyphCount + std::size(kLookAlikes)> entries{};
  size_t count = 0;
};

UnicodeGlyphTable MakeUnicodeGlyphTable() {
  UnicodeGlyphTable table;
  const std::span<const char* const> names = StandardGlyphNames();
  for (int32_t glyph = 1; glyph < kStandardGlyphCount; ++glyph) {
    const uint16_t value = GlyphListValue(names[glyph]);
    if (value != 0) table.entries[table.count++] = {value, static_cast<uint16_t>(glyph)};
  }
  for (const auto& [value, name] : kLookAlikes) {
    const int32_t glyph = StandardGlyphIndex(name);
    if (glyph > 0) table.entries[table.count++] = {value, static_cast<uint16_t>(glyph)};
  }
  // Stable, so that of two glyphs with one value the first in the standard order wins.
  std::stable_sort(table.entries.begin(), table.entries.begin() + table.count,
                   [](const UnicodeGlyph& a, const UnicodeGlyph& b) { return a.value < b.value; });
  return table;
}

// Read-only data, computed once from the standard glyph names and the glyph list.
const UnicodeGlyphTable& GlyphsByUnicode() {
  static const UnicodeGlyphTable kTable = MakeUnicodeGlyphTable();
  return kTable;
}

}  // namespace

uint32_t StandardGlyphOfUnicode(uint32_t value) {
  // The mathematical alphanumeric symbols are styled Latin letters and digits.
  if (value >= 0x1D400 && value <= 0x1D6A3) {
    const uint32_t letter = (value - 0x1D400) % 52;
    value = letter < 26 ? 'A' + letter : 'a' + (letter - 26);
  } else if (value >= 0x1D7CE && value <= 0x1D7FF) {
    value = '0' + (value - 0x1D7CE) % 10;
  }
  const UnicodeGlyphTable& table = GlyphsByUnicode();
  const UnicodeGlyph* end = table.entries.data() + table.count;
  const UnicodeGlyph* found =
      std::lower_bound(table.entries.data(), end, value,
                       [](const UnicodeGlyph& entry, uint32_t key) { return entry.value < key; });
  return found != end && found->value == value ? found->glyph : 0;
}

uint8_t ScriptCharsetOf(uint32_t value) {
  struct ScriptRange {
    uint32_t first;
    uint32_t last;
    uint8_t char_set;
  };
  static constexpr ScriptRange kRanges[] = {
      {0x0370, 0x03FF, platform::kGreekCharset},   {0x0400, 0x052F, platform::kRussianCharset},
      {0x0590, 0x05FF, platform::kHebrewCharset},  {0x0600, 0x06FF, platform::kArabicCharset},
      {0x0750, 0x077F, platform::kArabicCharset},  {0x08A0, 0x08FF, platform::kArabicCharset},
      {0x0E00, 0x0E7F, platform::kThaiCharset},    {0x1F00, 0x1FFF, platform::kGreekCharset},
      {0xFB1D, 0xFB4F, platform::kHebrewCharset},  {0xFB50, 0xFDFF, platform::kArabicCharset},
      {0xFE70, 0xFEFF, platform::kArabicCharset},
  };
  for (const ScriptRange& range : kRanges) {
    if (value >= range.first && value <= range.last) return range.char_set;
  }
  return platform::kAnsiCharset;
}

uint32_t FirstCodePoint(const uint32_t* begin, const uint32_t* end) {
  if (begin == end) return 0;
  const uint32_t first = *begin;
  if (first >= 0xD800 && first <= 0xDBFF && end - begin >= 2 && begin[1] >= 0xDC00 &&
      begin[1] <= 0xDFFF) {
    return 0x10000 + ((first - 0xD800) << 10) + (begin[1] - 0xDC00);
  }
  return first;
}

}  // namespace scryva
