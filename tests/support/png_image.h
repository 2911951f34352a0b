#pragma once
// PNG files for golden images and colour charts: 8-bit grey (one byte per pixel) or 8-bit RGB
// (three bytes per pixel: red, green, blue), rows top to bottom.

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

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// False when the file cannot be written.
bool WriteGrayPng(const std::string& path, const GrayImage& image);
bool WriteRgbPng(const std::string& path, const RgbImage& image);
bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);
// Nothing when the file is missing or not an 8-bit PNG of that colour type.
std::optional<GrayImage> ReadGrayPng(const std::string& path);
std::optional<RgbImage> ReadRgbPng(const std::string& path);

}  // namespace scryva::testing
