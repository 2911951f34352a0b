#pragma once
// The code points of UTF-16 text, as the font service and the device context draw it.

#include <cstdint>
#include <string_view>
#include <vector>

namespace scryva::platform {

// Surrogate pairs are joined; a lone surrogate reads as `lone_surrogate` (callers differ: one
// draws nothing for it, the other the replacement character).
inline std::vector<uint32_t> Utf16CodePoints(std::u16string_view text, uint32_t lone_surrogate) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((uint32_t{c} - 0xD800) << 10) + (uint32_t{text[i + 1]} - 0xDC00));
      ++i;
    } else {
      out.push_back(c >= 0xD800 && c <= 0xDFFF ? lone_surrogate : uint32_t{c});
    }
  }
  return out;
}

}  // namespace scryva::platform
