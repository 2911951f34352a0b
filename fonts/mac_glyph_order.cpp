#include "fonts/mac_glyph_order.h"

#include <array>
#include <iterator>
#include <string>

#include "fonts/programs/truetype_standard_data.h"
#include "fonts/standard_fonts.h"
#include "fonts/unicode/glyph_list.h"

namespace scryva {
namespace {

struct MacOrderCharacterTable {
  std::array<uint16_t, kMacOrderGlyphCount> values{};
};
static_assert(std::size(kMacStandardGlyphNames) == kMacOrderGlyphCount);

// Read-only data, computed once from the order's glyph names and the glyph list. Glyphs 1
// and 2 (.null and the carriage return) are named after control characters, which draw
// nothing and read as nothing.
const MacOrderCharacterTable& MacOrderCharacters() {
  static const MacOrderCharacterTable kTable = [] {
    MacOrderCharacterTable table;
    for (size_t glyph = 0; glyph < table.values.size(); ++glyph) {
      const uint16_t value = GlyphNameValue(kMacStandardGlyphNames[glyph]);
      table.values[glyph] = value < 0x20 ? 0 : value;
    }
    return table;
  }();
  return kTable;
}

// Core faces of Windows besides the three standard families, in their PostScript spelling.
constexpr std::string_view kMacOrderFamilies[] = {
    "Verdana", "Georgia", "Tahoma", "TrebuchetMS", "CenturyGothic", "ComicSansMS",
};

}  // namespace

uint32_t MacOrderCharacter(uint32_t cid) {
  const MacOrderCharacterTable& table = MacOrderCharacters();
  return cid < table.values.size() ? table.values[cid] : 0;
}

bool NumbersGlyphsInMacOrder(std::string_view base_font) {
  // A subset's six capitals and '+', then the name as PostScript writes it ("Times New
  // Roman,Bold" is "TimesNewRoman,Bold").
  if (base_font.size() > 7 && base_font[6] == '+') base_font.remove_prefix(7);
  std::string name;
  for (const char c : base_font) {
    if (c != ' ') name += c;
  }
  const int32_t standard = StandardFontIndex(name);
  if (standard >= 0 && standard < kStandardSymbolIndex) return true;
  for (const std::string_view family : kMacOrderFamilies) {
    if (std::string_view(name).starts_with(family)) return true;
  }
  return false;
}

}  // namespace scryva
