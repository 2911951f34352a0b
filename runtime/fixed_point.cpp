#include "runtime/fixed_point.h"

#include <cstdlib>

#include "runtime/wrapping_int.h"

namespace scryva {

int PointRegionAroundRect(Fixed x, Fixed y, Fixed x0, Fixed x1, Fixed y0, Fixed y1) {
  if (x < x0) return y < y0 ? 1 : y > y1 ? 7 : 8;
  if (x > x1) return y < y0 ? 3 : y > y1 ? 5 : 4;
  return y < y0 ? 2 : y > y1 ? 6 : 0;
}

Fixed DotProduct(const FixedPoint& u, const FixedPoint& v) {
  return WrapAdd32(FixedMul(u.x, v.x), FixedMul(u.y, v.y));
}

Fixed CrossProduct(const FixedPoint& u, const FixedPoint& v) {
  return WrapSub32(FixedMul(u.x, v.y), FixedMul(u.y, v.x));
}

Fixed DotProductChecked(const FixedPoint& u, const FixedPoint& v, bool& overflow) {
  return WrapAdd32(FixedMulChecked(u.x, v.x, overflow), FixedMulChecked(u.y, v.y, overflow));
}

FixedPoint DivideVector(const FixedPoint& v, Fixed s) {
  return {FixedDiv(v.x, s), FixedDiv(v.y, s)};
}

FixedPoint ScaleVector(Fixed s, const FixedPoint& v) {
  return {FixedMul(s, v.x), FixedMul(s, v.y)};
}

void NormalizeVectorScale(Fixed& x, Fixed& y) {
  // The mean of the magnitudes; their sum needs 33 bits.
  uint64_t mean = (uint64_t{Magnitude32(x)} + Magnitude32(y)) >> 1;
  while (mean > 0x80000) {
    x >>= 3;
    y >>= 3;
    mean >>= 3;
  }
  // mean < 8192 keeps both magnitudes below 2^14, so the shifts cannot overflow.
  while (mean > 0 && mean < 8192) {
    x *= 8;
    y *= 8;
    mean <<= 3;
  }
}

Fixed NormalizedDot(Fixed x1, Fixed y1, Fixed x2, Fixed y2) {
  NormalizeVectorScale(x1, y1);
  NormalizeVectorScale(x2, y2);
  return DotProduct({x1, y1}, {x2, y2});
}

FixedPoint SnapToMajorAxis(Fixed x, Fixed y) {
  if (Magnitude32(y) < Magnitude32(x)) return {x > 0 ? kFixedOne : -kFixedOne, 0};
  return {0, y > 0 ? kFixedOne : -kFixedOne};
}

bool PointsWithinTolerance(const FixedPoint& p, const FixedPoint& q, Fixed t) {
  const int64_t limit = FixedMul(t, 4);
  return std::llabs(int64_t{p.x} - q.x) <= limit && std::llabs(int64_t{p.y} - q.y) <= limit;
}

}  // namespace scryva
