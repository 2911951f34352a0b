#pragma once
// The viewer's offscreen bitmap: a DIB section in the screen's pixel format selected into a
// memory context, so that copies to the screen need no conversion and its rows are always
// addressable.

#include <cstdint>
#include <memory>

#include "platform/ui/gdi.h"
#include "raster/offscreen_bitmap.h"

namespace scryva::app {

class SectionBitmap final : public OffscreenBitmap {
 public:
  // None when the context or the section cannot be made. A width or height below 1 makes a
  // 1-pixel section, while the pixel description keeps the size asked for.
  static std::unique_ptr<SectionBitmap> Create(ui::Gdi& gdi, int32_t width, int32_t height);
  ~SectionBitmap() override;

  ui::Hdc Context() const { return dc_; }

  // Lock, Unlock, Pixels and CanScroll read only what construction set, so any task may
  // call them.
  void Lock(int32_t) override {}
  void Unlock() override {}
  const BitmapPixels* Pixels() const override { return &pixels_; }
  void StretchFrom(const OffscreenBitmap& source, const IntRect& source_rect,
                   const IntRect& destination_rect) override;
  void CopyFrom(const OffscreenBitmap& source, int32_t source_x, int32_t source_y,
                const IntRect& destination_rect) override;
  void FillRect(const IntRect& rect, RgbColor color) override;
  bool CanScroll() const override { return true; }
  void Scroll(int32_t dx, int32_t dy) override;

 private:
  explicit SectionBitmap(ui::Gdi& gdi) : gdi_(gdi) {}

  ui::Gdi& gdi_;
  ui::Hdc dc_;
  ui::Hgdi section_;
  ui::Hgdi previous_;
  BitmapPixels pixels_;
};

// The row stride of a section `width` pixels wide at the given depth (16 for anything but 24
// and 32), and the format code of that depth.
int32_t SectionStride(int bits_per_pixel, int32_t width);
int32_t SectionFormat(int bits_per_pixel);

}  // namespace scryva::app
