#pragma once
// What painting code draws a window through, borrowed from the window for one paint.

#include <cstdint>

#include "raster/offscreen_bitmap.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class DrawingTarget {
 public:
  DrawingTarget() = default;
  DrawingTarget(const DrawingTarget&) = delete;
  DrawingTarget& operator=(const DrawingTarget&) = delete;
  virtual ~DrawingTarget() = default;

  // The bitmap's pixels from (source_x, source_y) into the destination rectangle, unscaled.
  virtual void Copy(const OffscreenBitmap& bitmap, int32_t source_x, int32_t source_y,
                    const IntRect& destination) = 0;
  // The bitmap's source rectangle scaled into the destination rectangle.
  virtual void StretchCopy(const OffscreenBitmap& bitmap, int32_t source_left, int32_t source_top,
                           int32_t source_right, int32_t source_bottom, int32_t destination_left,
                           int32_t destination_top, int32_t destination_right,
                           int32_t destination_bottom) = 0;
  virtual void FillRect(const IntRect& rect, RgbColor color) = 0;
};

}  // namespace scryva
