#pragma once
// Writing 8-bit grey and RGB PNG files for the tool's pictures.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace scryva::tool {

// Rows top to bottom, one byte per pixel. False when the file cannot be written.
bool WriteGreyPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);
// Rows top to bottom, red, green, blue per pixel, to the file or, for the path "-", to
// standard output. False when it cannot be written.
bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);

// An 8-bit RGB PNG written a row at a time, so that no picture-sized buffer is needed: the
// file (or, for the path "-", standard output) is written as rows arrive.
class RgbPngRowWriter {
 public:
  RgbPngRowWriter(const std::string& path, int width, int height);
  RgbPngRowWriter(const RgbPngRowWriter&) = delete;
  RgbPngRowWriter& operator=(const RgbPngRowWriter&) = delete;
  ~RgbPngRowWriter();

  // False once anything failed (the file could not be opened or written).
  bool Ok() const { return ok_; }
  // The next row, top to bottom: width x 3 bytes of red, green, blue.
  void WriteRow(const uint8_t* rgb);
  // Ends the file after the last row; false when it was not written whole.
  bool Finish();

 private:
  void Close();

  FILE* file_ = nullptr;
  bool owns_file_ = false;
  void* png_ = nullptr;   // png_structp
  void* info_ = nullptr;  // png_infop
  bool ok_ = false;
};

}  // namespace scryva::tool
