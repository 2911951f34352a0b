#include "fonts/platform/device_selection.h"

#include <cstring>

namespace scryva {

GlyphDrawSurface::GlyphDrawSurface(platform::DeviceContext& device, int32_t width,
                                   int32_t height, int32_t margin)
    : device_(device) {
  const int64_t w = int64_t{width} + 2 * int64_t{margin};
  const int64_t h = int64_t{height} + 2 * int64_t{margin};
  if (width < 0 || height < 0 || margin < 0 || w <= 0 || h <= 0 || w > INT32_MAX ||
      h > INT32_MAX) {
    return;
  }
  const uint64_t row_bytes = (uint64_t{3} * uint64_t(w) + 3) / 4 * 4;
  const uint64_t image_bytes = row_bytes * uint64_t(h);
  if (image_bytes > platform::kMaxSurfaceBytes) return;
  platform::BitmapDescription description;
  description.width = static_cast<int32_t>(w);
  description.height = -static_cast<int32_t>(h);  // top-down
  description.image_bytes = static_cast<uint32_t>(image_bytes);
  uint8_t* bits = nullptr;
  bitmap_ = device_.CreateDibSection(description, &bits);
  if (bitmap_ == 0 || bits == nullptr) {
    bitmap_ = 0;
    return;
  }
  previous_ = device_.SelectObject(bitmap_);
  device_.SetViewportOrigin(margin, margin);
  std::memset(bits, 0, static_cast<size_t>(image_bytes));
  bits_ = bits;
  width_ = static_cast<int32_t>(w);
  height_ = static_cast<int32_t>(h);
  row_bytes_ = static_cast<size_t>(row_bytes);
}

GlyphDrawSurface::~GlyphDrawSurface() {
  if (bitmap_ == 0) return;
  device_.SetViewportOrigin(0, 0);
  if (previous_ != 0) device_.SelectObject(previous_);
  device_.DeleteObject(bitmap_);
}

}  // namespace scryva
