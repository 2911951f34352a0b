#include "tools/png_writer.h"

#include <png.h>

#include <cstdio>

namespace scryva::tool {

bool WriteGreyPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_GRAY;
  return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), width, nullptr) != 0;
}

bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (path == "-") {
    const bool written =
        png_image_write_to_stdio(&image, stdout, 0, pixels.data(), width * 3, nullptr) != 0;
    return written && std::fflush(stdout) == 0;
  }
  return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), width * 3, nullptr) != 0;
}

}  // namespace scryva::tool
