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

// The value of `digits` upper-case or lower-case hex digits; -1 for anything else.
int32_t HexValue(std::string_view digits) {
  int32_t value = 0;
  for (const char c : digits) {
    int32_t digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// uniXXXX (its first four digits name the character) or uXXXX to uXXXXXX.
uint16_t NumberedNameValue(std::string_view name) {
  int32_t value = -1;
  if (name.size() >= 7 && name.substr(0, 3) == "uni") {
    value = HexValue(name.substr(3, 4));
  } else if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') {
    value = HexValue(name.substr(1));
  }
  if (value <= 0 || value > 0xFFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return static_cast<uint16_t>(value);
}

uint16_t PlainNameValue(std::string_view name) {
  const uint16_t listed = GlyphListValue(name);
  return listed != 0 ? listed : NumberedNameValue(name);
}

}  // namespace

uint16_t GlyphNameValue(std::string_view name) {
  if (const uint16_t value = PlainNameValue(name); value != 0) return value;
  const size_t period = name.find('.');
  if (period == std::string_view::npos || period == 0) return 0;
  return PlainNameValue(name.substr(0, period));
}

uint16_t GlyphNameOrNumberValue(std::string_view name) {
  if (const uint16_t value = GlyphNameValue(name); value != 0) return value;
  size_t letters = 0;
  while (letters < name.size() && ((name[letters] >= 'a' && name[letters] <= 'z') ||
                                   (name[letters] >= 'A' && name[letters] <= 'Z'))) {
    ++letters;
  }
  const size_t digits = name.size() - letters;
  if (letters < 1 || letters > 2 || digits < 2 || digits > 3) return 0;
  uint32_t number = 0;
  for (size_t i = letters; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + static_cast<uint32_t>(name[i] - '0');
  }
  const bool printable = (number > 32 && number < 127) || (number > 160 && number <= 255);
  return printable ? static_cast<uint16_t>(number) : 0;
}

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
