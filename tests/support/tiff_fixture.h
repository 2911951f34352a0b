#pragma once
// Bilevel fax fixtures made at test time: a bitmap is written as an uncompressed TIFF, coded
// by `tiffcp -c g3|g4` (libtiff-tools) and the coded strip is read back.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scryva::testing {

// Packed rows, most significant bit first, 1 = black.
struct BilevelImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bits;

  size_t RowBytes() const { return (static_cast<size_t>(width) + 7) / 8; }
  bool Black(int32_t x, int32_t y) const {
    return (bits[y * RowBytes() + x / 8] >> (7 - x % 8)) & 1;
  }
  void SetBlack(int32_t x, int32_t y) { bits[y * RowBytes() + x / 8] |= 0x80 >> (x % 8); }
};

// A page-like test image: text-like speckle, rules, filled shapes, long runs across the row.
BilevelImage MakeTestImage(int32_t width, int32_t height, uint32_t seed);

// The coded strip and what the TIFF says about it.
struct FaxStrip {
  std::vector<uint8_t> data;
  uint32_t t4_options = 0;  // bit 0: two-dimensional, bit 2: fill bits before end-of-line codes
};

// Codes `image` with `tiffcp -c <compression>` in one strip; nothing when tiffcp fails.
std::optional<FaxStrip> CodeWithTiffcp(const BilevelImage& image, const std::string& compression);

}  // namespace scryva::testing
