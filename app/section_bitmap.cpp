#include "app/section_bitmap.h"

#include "app/drawing_targets.h"

namespace scryva::app {

int32_t SectionStride(int bits_per_pixel, int32_t width) {
  if (bits_per_pixel == 32) return 4 * width;
  if (bits_per_pixel == 24) return (3 * width + 3) & ~3;
  return (2 * width + 3) & ~3;
}

int32_t SectionFormat(int bits_per_pixel) {
  if (bits_per_pixel == 32) return kBitmapRgb32;
  if (bits_per_pixel == 24) return kBitmapRgb24;
  return kBitmapRgb565;
}

std::unique_ptr<SectionBitmap> SectionBitmap::Create(ui::Gdi& gdi, int32_t width,
                                                     int32_t height) {
  std::unique_ptr<SectionBitmap> bitmap(new SectionBitmap(gdi));
  bitmap->dc_ = gdi.CreateCompatibleDC(ui::Hdc{});
  if (!bitmap->dc_) return nullptr;
  const int bits = gdi.GetDeviceCaps(bitmap->dc_, ui::BITSPIXEL);
  ui::BitmapInfo info;
  info.width = width < 1 ? 1 : width;
  info.height = -(height < 1 ? 1 : height);  // rows top-down
  if (bits == 24 || bits == 32) {
    info.bit_count = bits;
    info.compression = ui::BI_RGB;
  } else {
    info.bit_count = 16;
    info.compression = ui::BI_BITFIELDS;
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
  }
  uint8_t* rows = nullptr;
  bitmap->section_ = gdi.CreateDIBSection(info, &rows);
  if (!bitmap->section_) return nullptr;  // the destructor deletes the context
  bitmap->previous_ = gdi.SelectObject(bitmap->dc_, bitmap->section_);
  bitmap->pixels_ = {SectionFormat(info.bit_count), rows, width, height,
                     SectionStride(info.bit_count, info.width)};
  return bitmap;
}

SectionBitmap::~SectionBitmap() {
  if (dc_) {
    if (previous_) gdi_.SelectObject(dc_, previous_);
    gdi_.DeleteDC(dc_);
  }
  if (section_) gdi_.DeleteObject(section_);
}

namespace {
const SectionBitmap* AsSection(const OffscreenBitmap& bitmap) {
  return dynamic_cast<const SectionBitmap*>(&bitmap);
}
}  // namespace

void SectionBitmap::StretchFrom(const OffscreenBitmap& source, const IntRect& s,
                                const IntRect& d) {
  const SectionBitmap* from = AsSection(source);
  if (from == nullptr) return;
  gdi_.StretchBlt(dc_, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0, from->dc_, s.x0, s.y0, s.x1 - s.x0,
                  s.y1 - s.y0, ui::SRCCOPY);
}

void SectionBitmap::CopyFrom(const OffscreenBitmap& source, int32_t source_x, int32_t source_y,
                             const IntRect& d) {
  const SectionBitmap* from = AsSection(source);
  if (from == nullptr) return;
  gdi_.BitBlt(dc_, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0, from->dc_, source_x, source_y,
              ui::SRCCOPY);
}

void SectionBitmap::FillRect(const IntRect& rect, RgbColor color) {
  FillWithColor(gdi_, dc_, rect, color);
}

void SectionBitmap::Scroll(int32_t dx, int32_t dy) {
  const ui::Rect all{0, 0, pixels_.width, pixels_.height};
  // The uncovered strips keep their old pixels: the viewer redraws them.
  if (dx != 0) gdi_.ScrollDC(dc_, dx, 0, &all, &all, nullptr);
  if (dy != 0) gdi_.ScrollDC(dc_, 0, dy, &all, &all, nullptr);
}

}  // namespace scryva::app
