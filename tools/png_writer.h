#pragma once
// Writing 8-bit grey and RGB PNG files for the tool's pictures.

#include <cstdint>
#include <string>
#include <vector>

namespace scryva::tool {

// Rows top to bottom, one byte per pixel. False when the file cannot be written.
bool WriteGreyPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);
// Rows top to bottom, red, green, blue per pixel, to the file or, for the path "-", to
// standard output. False when it cannot be written.
bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);

}  // namespace scryva::tool
