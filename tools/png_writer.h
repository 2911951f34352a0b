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
// standard output, as RgbPngRowWriter writes them. False when it cannot be written.
bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);

// An 8-bit RGB PNG written a row at a time, so that no picture-sized buffer is needed: the
// file (or, for the path "-", standard output) is written as rows arrive. A regular file is
// written under a temporary name beside it and takes its own name only when Finish succeeds,
// so a failure part-way leaves no half picture behind, nor replaces a file that was there; a
// device, a pipe or a link named as the path is written straight.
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
  // Ends the file after the last row and gives it its name; false when it was not written
  // whole (and then nothing is left under either name).
  bool Finish();

 private:
  void Close();

  std::string path_;
  // Where a file is written until it is whole; empty for standard output.
  std::string partial_path_;
  FILE* file_ = nullptr;
  bool owns_file_ = false;
  void* png_ = nullptr;   // png_structp
  void* info_ = nullptr;  // png_infop
  bool ok_ = false;
};

}  // namespace scryva::tool
