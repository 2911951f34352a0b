#include "platform/ui/dib.h"

#include <cstring>
#include <new>

namespace scryva::ui {

size_t DibStride(int bits_per_pixel, int32_t width) {
  if (width <= 0) return 0;
  return (static_cast<size_t>(width) * static_cast<size_t>(bits_per_pixel) + 31) / 32 * 4;
}

std::unique_ptr<Dib> Dib::Create(int bits_per_pixel, int32_t width, int32_t height, bool top_down) {
  if (bits_per_pixel != 16 && bits_per_pixel != 24 && bits_per_pixel != 32) return nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  const size_t stride = DibStride(bits_per_pixel, width);
  if (stride > kMaxDibBytes / static_cast<size_t>(height)) return nullptr;
  std::unique_ptr<Dib> dib(new (std::nothrow) Dib);
  if (!dib) return nullptr;
  const size_t bytes = stride * static_cast<size_t>(height);
  dib->pixels_.reset(new (std::nothrow) uint8_t[bytes]);
  if (!dib->pixels_) return nullptr;
  std::memset(dib->pixels_.get(), 0, bytes);
  dib->bits_ = bits_per_pixel;
  dib->width_ = width;
  dib->height_ = height;
  dib->stride_ = stride;
  dib->top_down_ = top_down;
  return dib;
}

ColorRef Dib::GetPixel(int32_t x, int32_t y) const {
  const uint8_t* row = Row(y);
  switch (bits_) {
    case 16: {
      uint16_t v;
      std::memcpy(&v, row + 2 * static_cast<size_t>(x), 2);
      return UnpackRgb565(v);
    }
    case 24: {
      const uint8_t* p = row + 3 * static_cast<size_t>(x);
      return Rgb(p[2], p[1], p[0]);
    }
    default: {
      const uint8_t* p = row + 4 * static_cast<size_t>(x);
      return Rgb(p[2], p[1], p[0]);
    }
  }
}

void Dib::SetPixel(int32_t x, int32_t y, ColorRef color) {
  uint8_t* row = Row(y);
  switch (bits_) {
    case 16: {
      const uint16_t v = PackRgb565(color);
      std::memcpy(row + 2 * static_cast<size_t>(x), &v, 2);
      break;
    }
    case 24: {
      uint8_t* p = row + 3 * static_cast<size_t>(x);
      p[0] = BlueOf(color);
      p[1] = GreenOf(color);
      p[2] = RedOf(color);
      break;
    }
    default: {
      uint8_t* p = row + 4 * static_cast<size_t>(x);
      p[0] = BlueOf(color);
      p[1] = GreenOf(color);
      p[2] = RedOf(color);
      p[3] = 0;
      break;
    }
  }
}

}  // namespace scryva::ui
