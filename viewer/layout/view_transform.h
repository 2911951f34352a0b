#pragma once
// The map from a page layout's unrotated space into window orientation: a quarter turn, then
// a 64-bit translation that brings the turned layout's top-left corner to (0, 0).

#include <cstdint>

#include "runtime/fixed_rect.h"

namespace scryva {

struct ViewTransform {
  int32_t angle = 0;
  int64_t tx = 0;
  int64_t ty = 0;

  // The transform that turns by `angle` and brings the turned `r`'s top-left corner to
  // (0, 0): translation (-x0, -y0) for 0, (y1, -x0) for 90, (x1, y1) for 180, (-y0, x1) for
  // 270. Negations wrap.
  static ViewTransform ForRect(int32_t angle, const WideRect& r);

  // Turn, then translate (rectangles with saturation, points wrapping).
  WideRect MapRect(const WideRect& r) const;
  WidePoint MapPoint(const WidePoint& p) const;
  // The inverse maps: translate back, then turn by the inverse angle.
  WideRect UnmapRect(const WideRect& r) const;
  WidePoint UnmapPoint(const WidePoint& p) const;

  friend constexpr bool operator==(const ViewTransform&, const ViewTransform&) = default;
};

// A point of an area turned by a quarter turn, where (width, height) is the turned area's size
// (the size in the orientation of the answer): 90 gives (width - y, x), 180 (width - x,
// height - y), 270 (y, height - x). Turning by 90 with (W, H) and back by 270 with (H, W)
// gives the point back.
WidePoint RotatePointInExtent(const WidePoint& p, int32_t angle, int64_t width, int64_t height);

}  // namespace scryva
