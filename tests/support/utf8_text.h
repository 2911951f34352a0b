#pragma once
// Text in UTF-8 for test messages and comparisons: code points below U+10000, which is all
// the tests write (interface strings and the reflow fixtures' alphabets).

#include <cstdint>
#include <string>
#include <string_view>

namespace scryva::testing {

template <typename Char>
std::string Utf8(std::basic_string_view<Char> text) {
  std::string out;
  for (const Char unit : text) {
    const auto c = static_cast<uint32_t>(unit);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline std::string Utf8(const std::u16string& text) { return Utf8(std::u16string_view(text)); }
inline std::string Utf8(const std::u32string& text) { return Utf8(std::u32string_view(text)); }

}  // namespace scryva::testing
