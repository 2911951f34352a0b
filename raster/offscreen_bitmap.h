#pragma once
// The drawing target that finished bands are written into: the host's offscreen bitmap.

#include <cstdint>

#include "runtime/fixed_rect.h"

namespace scryva {

// Pixel format codes of a bitmap: 1 and 2 are 16 bits per pixel (RGB565), 3 is 24 bits, 4 and
// 5 are 32 bits.
inline constexpr int32_t kBitmapRgb565 = 1;
inline constexpr int32_t kBitmapRgb24 = 3;
inline constexpr int32_t kBitmapRgb32 = 4;

// Where a bitmap's pixels lie.
struct BitmapPixels {
  int32_t format = 0;
  // The top row.
  uint8_t* rows = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  // Bytes from one row to the next (a multiple of 4).
  int32_t stride = 0;
};

// Three bytes, red, green, blue.
struct RgbColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// A bitmap the host makes. Lock and Unlock bracket every write into its pixels (they do
// nothing where pixels are always addressable); the rest is used by the viewer.
class OffscreenBitmap {
 public:
  OffscreenBitmap() = default;
  OffscreenBitmap(const OffscreenBitmap&) = delete;
  OffscreenBitmap& operator=(const OffscreenBitmap&) = delete;
  virtual ~OffscreenBitmap() = default;

  virtual void Lock(int32_t argument) = 0;
  virtual void Unlock() = 0;
  virtual const BitmapPixels* Pixels() const = 0;
  virtual void StretchFrom(const OffscreenBitmap& source, const IntRect& source_rect,
                           const IntRect& destination_rect) = 0;
  virtual void CopyFrom(const OffscreenBitmap& source, int32_t source_x, int32_t source_y,
                        const IntRect& destination_rect) = 0;
  virtual void FillRect(const IntRect& rect, RgbColor color) = 0;
  virtual bool CanScroll() const = 0;
  virtual void Scroll(int32_t dx, int32_t dy) = 0;
};

// Holds a bitmap locked for as long as it lives.
class BitmapLockGuard {
 public:
  BitmapLockGuard(OffscreenBitmap& bitmap, int32_t argument) : bitmap_(bitmap) {
    bitmap_.Lock(argument);
  }
  BitmapLockGuard(const BitmapLockGuard&) = delete;
  BitmapLockGuard& operator=(const BitmapLockGuard&) = delete;
  ~BitmapLockGuard() { bitmap_.Unlock(); }

  OffscreenBitmap& Bitmap() const { return bitmap_; }

 private:
  OffscreenBitmap& bitmap_;
};

// What the band writers read of a drawing target: its size and its bitmap.
struct BitmapTarget {
  int32_t width = 0;
  int32_t height = 0;
  OffscreenBitmap* bitmap = nullptr;
};

}  // namespace scryva
