#pragma once
// A bitmap in ordinary memory, of any raster kind: the drawing target of tests and of the
// command-line renderer.

#include <cstdint>
#include <vector>

#include "raster/offscreen_bitmap.h"

namespace scryva {

class MemoryBitmap final : public OffscreenBitmap {
 public:
  // Rows top-down, padded to 4 bytes, cleared to 0. Kinds outside 1 to 5 get 4-byte pixels.
  MemoryBitmap(int32_t kind, int32_t width, int32_t height);

  void Lock(int32_t) override { ++locks_; }
  void Unlock() override { --locks_; }
  const BitmapPixels* Pixels() const override { return &pixels_; }
  // Same-kind copies; other kinds are left alone.
  void StretchFrom(const OffscreenBitmap& source, const IntRect& source_rect,
                   const IntRect& destination_rect) override;
  void CopyFrom(const OffscreenBitmap& source, int32_t source_x, int32_t source_y,
                const IntRect& destination_rect) override;
  void FillRect(const IntRect& rect, RgbColor color) override;
  bool CanScroll() const override { return false; }
  void Scroll(int32_t, int32_t) override {}

  // Locks held now: 0 whenever no write is in progress.
  int32_t LockCount() const { return locks_; }
  BitmapTarget Target() { return {pixels_.width, pixels_.height, this}; }
  uint8_t* PixelAt(int32_t x, int32_t y) {
    return pixels_.rows + static_cast<ptrdiff_t>(y) * pixels_.stride + x * bytes_;
  }
  int32_t BytesPerPixel() const { return bytes_; }
  // Red, green and blue of a pixel, 565 levels widened to bytes.
  RgbColor ColorAt(int32_t x, int32_t y) const;

 private:
  std::vector<uint8_t> storage_;
  BitmapPixels pixels_;
  int32_t bytes_ = 4;
  int32_t locks_ = 0;
};

}  // namespace scryva
