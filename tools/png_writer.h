#pragma once
// Writing 8-bit grey PNG files for the tool's pictures.

#include <cstdint>
#include <string>
#include <vector>

namespace scryva::tool {

// Rows top to bottom, one byte per pixel. False when the file cannot be written.
bool WriteGreyPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);

}  // namespace scryva::tool
