#pragma once
// Glyph outline points: full 16.16 coordinates, the segment kind in bit 0 of each.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_point.h"
#include "raster/packed_path.h"

namespace scryva {

// x and y in 16.16 with bit 0 cleared for the coordinate; bit 0 of x is kind bit 0 and bit 0
// of y kind bit 1 (the kinds of PathPointKind).
struct WidePathPoint {
  Fixed x = 0;
  Fixed y = 0;
};
static_assert(sizeof(WidePathPoint) == 8);

constexpr WidePathPoint MakeWidePathPoint(Fixed x, Fixed y, PathPointKind kind) {
  const int32_t k = static_cast<int32_t>(kind);
  return {(x & ~1) | (k & 1), (y & ~1) | ((k >> 1) & 1)};
}
constexpr PathPointKind WidePointKind(const WidePathPoint& p) {
  return static_cast<PathPointKind>((p.x & 1) | ((p.y & 1) << 1));
}
constexpr FixedPoint WidePointCoords(const WidePathPoint& p) { return {p.x & ~1, p.y & ~1}; }

}  // namespace scryva
