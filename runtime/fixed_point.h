#pragma once
// Points and vectors in 16.16, and the vector arithmetic of the stroker and the clipper.

#include "runtime/fixed.h"

namespace scryva {

struct FixedPoint {
  Fixed x = 0;
  Fixed y = 0;

  friend constexpr bool operator==(const FixedPoint&, const FixedPoint&) = default;
};

constexpr bool PointEqual(const FixedPoint& p, const FixedPoint& q) { return p == q; }
constexpr bool PointEqualCoords(const FixedPoint& p, Fixed x, Fixed y) {
  return p.x == x && p.y == y;
}
constexpr bool PointsDiffer(const FixedPoint& p, const FixedPoint& q) { return !(p == q); }

// Region code of (x, y) against the closed rectangle x0..x1, y0..y1: 0 inside (edges
// included), then clockwise from the top-left corner in y-down terms:
//   1 2 3
//   8 0 4
//   7 6 5
int PointRegionAroundRect(Fixed x, Fixed y, Fixed x0, Fixed x1, Fixed y0, Fixed y1);

// x1 x2 + y1 y2 and x1 y2 - y1 x2 with FixedMul; both wrap.
Fixed DotProduct(const FixedPoint& u, const FixedPoint& v);
Fixed CrossProduct(const FixedPoint& u, const FixedPoint& v);
// The dot product with FixedMulChecked: a product that overflows sets `overflow` (never
// cleared); the final addition wraps.
Fixed DotProductChecked(const FixedPoint& u, const FixedPoint& v, bool& overflow);
// (x / s, y / s) by FixedDiv, and (s x, s y) by FixedMul.
FixedPoint DivideVector(const FixedPoint& v, Fixed s);
FixedPoint ScaleVector(Fixed s, const FixedPoint& v);

// Scales x and y together by powers of 8 until the mean of their magnitudes lies in
// 8192..0x80000 (a zero vector stays as it is). Only direction and relative size survive.
void NormalizeVectorScale(Fixed& x, Fixed& y);
// Dot product after NormalizeVectorScale of each vector: only its sign and the relative size
// of two such results mean anything. The stroker classifies turns with it.
Fixed NormalizedDot(Fixed x1, Fixed y1, Fixed x2, Fixed y2);
// The unit vector along the major axis of (x, y); equal magnitudes pick the y axis, and the
// zero vector gives (0, -1.0).
FixedPoint SnapToMajorAxis(Fixed x, Fixed y);
// Whether both coordinate differences are at most FixedMul(t, 4), that is t / 16384.
bool PointsWithinTolerance(const FixedPoint& p, const FixedPoint& q, Fixed t);

}  // namespace scryva
