#include "raster/memory_bitmap.h"

#include <algorithm>
#include <cstring>

#include "raster/device_output.h"

namespace scryva {

MemoryBitmap::MemoryBitmap(int32_t kind, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  bytes_ = kind == kRasterRgb565 || kind == kRasterRgb565Swapped ? 2
           : kind == kRasterBgr24                                ? 3
                                                                 : 4;
  const int32_t stride = (width * bytes_ + 3) & ~3;
  storage_.assign(static_cast<size_t>(stride) * static_cast<size_t>(height) + 4, 0);
  pixels_ = {kind, storage_.data(), width, height, stride};
}

RgbColor MemoryBitmap::ColorAt(int32_t x, int32_t y) const {
  const uint8_t* p =
      pixels_.rows + static_cast<ptrdiff_t>(y) * pixels_.stride + x * bytes_;
  switch (pixels_.format) {
    case kRasterRgb565:
    case kRasterRgb565Swapped: {
      const uint16_t v = pixels_.format == kRasterRgb565 ? static_cast<uint16_t>(p[0] | p[1] << 8)
                                                         : static_cast<uint16_t>(p[1] | p[0] << 8);
      const int32_t r = v >> 11;
      const int32_t g = (v >> 5) & 63;
      const int32_t b = v & 31;
      return {static_cast<uint8_t>(r * 255 / 31), static_cast<uint8_t>(g * 255 / 63),
              static_cast<uint8_t>(b * 255 / 31)};
    }
    case kRasterXrgb32: return {p[1], p[2], p[3]};
    default: return {p[2], p[1], p[0]};
  }
}

void MemoryBitmap::StretchFrom(const OffscreenBitmap& source, const IntRect& source_rect,
                               const IntRect& destination_rect) {
  const BitmapPixels* from = source.Pixels();
  if (from == nullptr || from->format != pixels_.format) return;
  const int32_t dw = destination_rect.x1 - destination_rect.x0;
  const int32_t dh = destination_rect.y1 - destination_rect.y0;
  const int32_t sw = source_rect.x1 - source_rect.x0;
  const int32_t sh = source_rect.y1 - source_rect.y0;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  for (int32_t y = 0; y < dh; ++y) {
    const int32_t ty = destination_rect.y0 + y;
    const int32_t sy = source_rect.y0 + static_cast<int32_t>(int64_t{y} * sh / dh);
    if (ty < 0 || ty >= pixels_.height || sy < 0 || sy >= from->height) continue;
    for (int32_t x = 0; x < dw; ++x) {
      const int32_t tx = destination_rect.x0 + x;
      const int32_t sx = source_rect.x0 + static_cast<int32_t>(int64_t{x} * sw / dw);
      if (tx < 0 || tx >= pixels_.width || sx < 0 || sx >= from->width) continue;
      std::memcpy(PixelAt(tx, ty),
                  from->rows + static_cast<ptrdiff_t>(sy) * from->stride + sx * bytes_, bytes_);
    }
  }
}

void MemoryBitmap::CopyFrom(const OffscreenBitmap& source, int32_t source_x, int32_t source_y,
                            const IntRect& destination_rect) {
  const IntRect from{source_x, source_y, source_x + destination_rect.x1 - destination_rect.x0,
                     source_y + destination_rect.y1 - destination_rect.y0};
  StretchFrom(source, from, destination_rect);
}

void MemoryBitmap::FillRect(const IntRect& rect, RgbColor color) {
  const int32_t x0 = std::max(rect.x0, 0);
  const int32_t y0 = std::max(rect.y0, 0);
  const int32_t x1 = std::min(rect.x1, pixels_.width);
  const int32_t y1 = std::min(rect.y1, pixels_.height);
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      uint8_t* p = PixelAt(x, y);
      switch (pixels_.format) {
        case kRasterRgb565:
        case kRasterRgb565Swapped: {
          const uint16_t v = Rgb565Value(color.red, color.green, color.blue, 0);
          p[0] = static_cast<uint8_t>(pixels_.format == kRasterRgb565 ? v & 0xFF : v >> 8);
          p[1] = static_cast<uint8_t>(pixels_.format == kRasterRgb565 ? v >> 8 : v & 0xFF);
          break;
        }
        case kRasterXrgb32:
          p[1] = color.red, p[2] = color.green, p[3] = color.blue;
          break;
        default:
          p[2] = color.red, p[1] = color.green, p[0] = color.blue;
      }
    }
  }
}

}  // namespace scryva
