#pragma once
// Colour PNG files for golden images: three bytes per pixel (red, green, blue), rows top to
// bottom.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scryva::testing {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// False when the file cannot be written.
bool WriteRgbPng(const std::string& path, const RgbImage& image);
// Nothing when the file is missing or not an 8-bit RGB PNG.
std::optional<RgbImage> ReadRgbPng(const std::string& path);

}  // namespace scryva::testing
