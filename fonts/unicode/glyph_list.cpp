#include "fonts/unicode/glyph_list.h"

#include <algorithm>

#include "fonts/programs/truetype_standard_data.h"

namespace scryva {
namespace {

constexpr GlyphListEntry kGlyphList[] = {
#include "fonts/data/glyph_list.inc"
};

constexpr uint16_t kMacRomanUnicode[256] = {
#include "fonts/data/mac_roman_unicode.inc"
};

constexpr uint16_t kMacExpertUnicode[256] = {
#include "fonts/data/mac_expert_unicode.inc"
};

}  // namespace

std::span<const GlyphListEntry> GlyphList() { return kGlyphList; }

uint16_t GlyphListValue(std::string_view name) {
  const GlyphListEntry* end = std::end(kGlyphList);
  const GlyphListEntry* found = std::lower_bound(
      std::begin(kGlyphList), end, name,
      [](const GlyphListEntry& entry, std::string_view key) { return key.compare(entry.name) > 0; });
  return found != end && name == found->name ? found->value : 0;
}

const uint16_t* EncodingUnicodeTable(std::string_view name) {
  if (name == "WinAnsiEncoding") return kWinAnsiUnicode;
  if (name == "MacRomanEncoding") return kMacRomanUnicode;
  if (name == "MacExpertEncoding") return kMacExpertUnicode;
  return nullptr;
}

}  // namespace scryva
