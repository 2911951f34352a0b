#pragma once
// Device-independent bitmaps: the screen framebuffer and every DIB section. Rows are 4-byte
// aligned; a bottom-up bitmap keeps its last row first in memory.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/ui/geometry.h"

namespace scryva::ui {

// A colour as the platform passes it: red | green << 8 | blue << 16.
using ColorRef = uint32_t;
inline constexpr ColorRef Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<ColorRef>(r) | static_cast<ColorRef>(g) << 8 | static_cast<ColorRef>(b) << 16;
}
inline constexpr uint8_t RedOf(ColorRef c) {
  return static_cast<uint8_t>(c);
}
inline constexpr uint8_t GreenOf(ColorRef c) {
  return static_cast<uint8_t>(c >> 8);
}
inline constexpr uint8_t BlueOf(ColorRef c) {
  return static_cast<uint8_t>(c >> 16);
}

// The largest pixel array a bitmap may have; creation fails beyond it, so that a huge size
// asked for by bad input is a refusal and never an overflowing allocation.
inline constexpr size_t kMaxDibBytes = size_t{256} << 20;

// Bytes per row for `bits_per_pixel` (16, 24 or 32): rounded up to whole 32-bit words.
size_t DibStride(int bits_per_pixel, int32_t width);

class Dib {
 public:
  // A bitmap of 16 (RGB565), 24 (B, G, R) or 32 (B, G, R, unused) bits per pixel, zero-filled;
  // none when the format or size is not possible or the array would pass kMaxDibBytes.
  static std::unique_ptr<Dib> Create(int bits_per_pixel, int32_t width, int32_t height,
                                     bool top_down);

  int BitsPerPixel() const { return bits_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  size_t Stride() const { return stride_; }
  bool TopDown() const { return top_down_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  // The pixel array as laid out in memory (first row first).
  uint8_t* Bits() { return pixels_.get(); }
  const uint8_t* Bits() const { return pixels_.get(); }
  size_t ByteSize() const { return stride_ * static_cast<size_t>(height_); }

  // The row shown at `y` from the top, whichever way the rows are stored.
  uint8_t* Row(int32_t y) {
    return pixels_.get() + stride_ * static_cast<size_t>(top_down_ ? y : height_ - 1 - y);
  }
  const uint8_t* Row(int32_t y) const {
    return pixels_.get() + stride_ * static_cast<size_t>(top_down_ ? y : height_ - 1 - y);
  }

  // One pixel as a colour (for probes and for copies between formats); (x, y) must lie inside.
  ColorRef GetPixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, ColorRef color);

 private:
  Dib() = default;
  int bits_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  size_t stride_ = 0;
  bool top_down_ = true;
  std::unique_ptr<uint8_t[]> pixels_;
};

// Colour to and from the packed 16-bit form, red in the top five bits. Expanding repeats the
// top bits, so 0x1F becomes 255 and white stays white.
inline uint16_t PackRgb565(ColorRef c) {
  return static_cast<uint16_t>((RedOf(c) >> 3) << 11 | (GreenOf(c) >> 2) << 5 | BlueOf(c) >> 3);
}
inline ColorRef UnpackRgb565(uint16_t v) {
  const uint8_t r5 = static_cast<uint8_t>(v >> 11), g6 = static_cast<uint8_t>((v >> 5) & 0x3F),
                b5 = static_cast<uint8_t>(v & 0x1F);
  return Rgb(static_cast<uint8_t>(r5 << 3 | r5 >> 2), static_cast<uint8_t>(g6 << 2 | g6 >> 4),
             static_cast<uint8_t>(b5 << 3 | b5 >> 2));
}

}  // namespace scryva::ui
