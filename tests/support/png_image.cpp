#include "tests/support/png_image.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace scryva::testing {

namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool WritePng(const std::string& path, int width, int height, int color_type, size_t channels,
              const uint8_t* pixels) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp: no C++ object with a destructor is created between
  // here and the end of the writing below.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t row_bytes = static_cast<size_t>(width) * channels;
  for (int y = 0; y < height; ++y) {
    png_write_row(png, pixels + static_cast<size_t>(y) * row_bytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Reads an 8-bit PNG of exactly `color_type`; Image is GrayImage or RgbImage.
template <typename Image>
std::optional<Image> ReadPng(const std::string& path, int color_type, size_t channels) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  Image image;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (png_get_color_type(png, info) != color_type || png_get_bit_depth(png, info) != 8 ||
      width > 1u << 15 || height > 1u << 15) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  const size_t row_bytes = static_cast<size_t>(width) * channels;
  image.pixels.resize(row_bytes * height);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, image.pixels.data() + static_cast<size_t>(y) * row_bytes, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace

bool WriteGrayPng(const std::string& path, const GrayImage& image) {
  return WritePng(path, image.width, image.height, PNG_COLOR_TYPE_GRAY, 1, image.pixels.data());
}

bool WriteRgbPng(const std::string& path, const RgbImage& image) {
  return WritePng(path, image.width, image.height, PNG_COLOR_TYPE_RGB, 3, image.pixels.data());
}

bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
  return WritePng(path, width, height, PNG_COLOR_TYPE_RGB, 3, pixels.data());
}

std::optional<GrayImage> ReadGrayPng(const std::string& path) {
  return ReadPng<GrayImage>(path, PNG_COLOR_TYPE_GRAY, 1);
}

std::optional<RgbImage> ReadRgbPng(const std::string& path) {
  return ReadPng<RgbImage>(path, PNG_COLOR_TYPE_RGB, 3);
}

}  // namespace scryva::testing
