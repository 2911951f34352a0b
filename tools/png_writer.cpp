#include "tools/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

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
  RgbPngRowWriter png(path, width, height);
  for (int y = 0; y < height; ++y) {
    png.WriteRow(&pixels[static_cast<size_t>(y) * static_cast<size_t>(width) * 3]);
  }
  return png.Finish();
}

}  // namespace scryva::tool

namespace scryva::tool {

namespace {

// libpng reports errors by a long jump; each call is made from a plain function that catches
// it, so no C++ object is ever jumped over.
bool StartPng(png_structp png, png_infop info, FILE* file, int width, int height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // The row writer carries whole page pictures, where the library's default (every filter
  // tried on every row, then level 6) costs more than drawing most pages. The "up" filter
  // alone at level 2 writes several times faster, and on rendered pages the file stays within
  // a fifth of the default's size: flat areas repeat from row to row, and pictures compress
  // about as well after "up" as after the best filter per row.
  // A smaller hash than the default (memory level 5 for 8) packs these pictures as tightly and
  // leaves nearly half of the compressor's fresh memory untouched, which a one-page process
  // feels in its page faults.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, 2);
  png_set_compression_mem_level(png, 5);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  return true;
}

bool PngRow(png_structp png, const uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

bool EndPng(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

}  // namespace

RgbPngRowWriter::RgbPngRowWriter(const std::string& path, int width, int height) : path_(path) {
  if (path == "-") {
    file_ = stdout;
  } else {
    // Only a regular file, or a new one, is written under a temporary name: renaming over a
    // device or a pipe (/dev/null, /dev/stdout) would replace it, and over a link the link;
    // those take the bytes as they come.
    std::error_code unknown;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, unknown);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
      partial_path_ = path + ".partial";
    }
    file_ = std::fopen(partial_path_.empty() ? path.c_str() : partial_path_.c_str(), "wb");
    owns_file_ = true;
  }
  if (file_ == nullptr) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return;
  png_infop info = png_create_info_struct(png);
  png_ = png;
  info_ = info;
  ok_ = info != nullptr && width > 0 && height > 0 && StartPng(png, info, file_, width, height);
}

void RgbPngRowWriter::WriteRow(const uint8_t* rgb) {
  if (ok_) ok_ = PngRow(static_cast<png_structp>(png_), rgb);
}

bool RgbPngRowWriter::Finish() {
  if (ok_) ok_ = EndPng(static_cast<png_structp>(png_), static_cast<png_infop>(info_));
  if (file_ != nullptr && std::fflush(file_) != 0) ok_ = false;
  Close();
  if (ok_ && !partial_path_.empty() && std::rename(partial_path_.c_str(), path_.c_str()) != 0) {
    ok_ = false;
    std::remove(partial_path_.c_str());
  }
  partial_path_.clear();
  return ok_;
}

void RgbPngRowWriter::Close() {
  if (png_ != nullptr) {
    png_structp png = static_cast<png_structp>(png_);
    png_infop info = static_cast<png_infop>(info_);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    png_ = info_ = nullptr;
  }
  if (owns_file_ && file_ != nullptr && std::fclose(file_) != 0) ok_ = false;
  file_ = nullptr;
  // Not whole: what was written goes.
  if (!ok_ && !partial_path_.empty()) {
    std::remove(partial_path_.c_str());
    partial_path_.clear();
  }
}

RgbPngRowWriter::~RgbPngRowWriter() {
  // Never finished: the picture is not whole.
  ok_ = false;
  Close();
}

}  // namespace scryva::tool
