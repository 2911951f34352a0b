#pragma once
// The page jbig2dec decodes from a test stream, as rows of '#' and '.', for tests that check
// their expected pictures against a second decoder where it is installed.

#include <optional>
#include <string>
#include <vector>

#include "pdf/filters/jbig2/jbig2_bitmap.h"
#include "tests/support/external_tools.h"
#include "tests/support/pdf_tools.h"

namespace scryva::testing {

// A decoded bitmap in the same rows of '#' (1) and '.' (0).
inline std::vector<std::string> BitmapPicture(const Jbig2Bitmap& bitmap) {
  std::vector<std::string> picture;
  for (uint32_t y = 0; y < bitmap.Height(); ++y) {
    picture.emplace_back();
    for (uint32_t x = 0; x < bitmap.Width(); ++x) {
      picture.back() += bitmap.GetPixel(x, y) != 0 ? '#' : '.';
    }
  }
  return picture;
}

inline std::optional<std::vector<std::string>> Jbig2decPicture(const std::vector<uint8_t>& stream) {
  if (!ToolAvailable("jbig2dec")) return std::nullopt;
  const std::optional<BilevelImage> image = DecodeWithJbig2dec(stream, {});
  if (!image) return std::vector<std::string>{};  // jbig2dec refused the stream
  std::vector<std::string> picture;
  for (int32_t y = 0; y < image->height; ++y) {
    picture.emplace_back();
    for (int32_t x = 0; x < image->width; ++x) picture.back() += image->Black(x, y) ? '#' : '.';
  }
  return picture;
}

}  // namespace scryva::testing
