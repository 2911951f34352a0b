#pragma once
// Grey-scale PNG files for golden images: one byte per pixel, rows top to bottom.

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
// Nothing when the file is missing or not an 8-bit grey PNG.
std::optional<GrayImage> ReadGrayPng(const std::string& path);

}  // namespace scryva::testing
