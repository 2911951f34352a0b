#pragma once
// PNG files for golden images (grey, one byte per pixel) and for colour charts (RGB).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scryva::testing {

struct GrayImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// False when the file cannot be written.
bool WriteGrayPng(const std::string& path, const GrayImage& image);
// An 8-bit RGB image, three bytes per pixel, rows top to bottom; false when the file cannot
// be written.
bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);
// Nothing when the file is missing or not an 8-bit grey PNG.
std::optional<GrayImage> ReadGrayPng(const std::string& path);

}  // namespace scryva::testing
