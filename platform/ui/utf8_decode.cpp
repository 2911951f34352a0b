#include "platform/ui/utf8_decode.h"

#include <cstdint>

namespace scryva::ui {

std::optional<size_t> AppendUtf8Sequence(std::string_view s, size_t i, std::u16string& out) {
  const auto b = static_cast<uint8_t>(s[i]);
  uint32_t cp;
  size_t length;
  if (b < 0x80) {
    cp = b;
    length = 1;
  } else if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1Fu;
    length = 2;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0Fu;
    length = 3;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07u;
    length = 4;
  } else {
    return std::nullopt;
  }
  if (i + length > s.size()) return std::nullopt;
  for (size_t k = 1; k < length; ++k) {
    const auto t = static_cast<uint8_t>(s[i + k]);
    if ((t & 0xC0) != 0x80) return std::nullopt;
    cp = cp << 6 | (t & 0x3Fu);
  }
  static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  if (cp >= 0x10000) {
    out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
  return length;
}

}  // namespace scryva::ui
