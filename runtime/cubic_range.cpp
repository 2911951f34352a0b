#include "runtime/cubic_range.h"

#include "runtime/wrapping_int.h"

namespace scryva {

void CubicRange::Set(Fixed start, Fixed end) {
  t0 = start;
  t1 = end;
  d = WrapSub32(end, start);
  d2 = FixedMul(d, d);
  d3 = FixedMul(d2, d);
  t0_squared = FixedMul(start, start);
  t0_cubed = FixedMul(t0_squared, start);
}

std::array<Fixed, 4> ExtractCubicRangeAxis(Fixed p0, Fixed p1, Fixed p2, Fixed p3,
                                           const CubicRange& range) {
  // The curve in power form, B(t) = p0 + k1 t + k2 t^2 + k3 t^3, re-expanded around t0 as
  // B(t0 + d u) = q0 + D1 u + D2 u^2 + D3 u^3 and converted back to control points.
  const Fixed k3 = WrapSub32(WrapAdd32(WrapSub32(p3, WrapMul32(3, p2)), WrapMul32(3, p1)), p0);
  const Fixed k2 = WrapMul32(3, WrapAdd32(WrapSub32(p2, WrapMul32(2, p1)), p0));
  const Fixed k1 = WrapMul32(3, WrapSub32(p1, p0));
  const Fixed offset = WrapAdd32(WrapAdd32(FixedMul(k1, range.t0), FixedMul(k2, range.t0_squared)),
                                 FixedMul(k3, range.t0_cubed));
  const Fixed q0 = range.t0 == 0 ? p0 : FixedAddSaturated(p0, offset);
  const Fixed slope = WrapAdd32(WrapAdd32(k1, WrapMul32(2, FixedMul(k2, range.t0))),
                                WrapMul32(3, FixedMul(k3, range.t0_squared)));
  const Fixed d1 = FixedMul(slope, range.d);
  const Fixed d2 = FixedMul(WrapAdd32(WrapMul32(3, FixedMul(k3, range.t0)), k2), range.d2);
  const Fixed d3 = FixedMul(k3, range.d3);
  const Fixed q1 = FixedAddSaturated(q0, FixedMul(d1, kFixedOneThird));
  const Fixed q2 = FixedAddSaturated(q1, FixedMul(WrapAdd32(d1, d2), kFixedOneThird));
  const Fixed q3 =
      range.t1 == kFixedOne ? p3 : FixedAddSaturated(q0, WrapAdd32(WrapAdd32(d1, d2), d3));
  return {q0, q1, q2, q3};
}

std::array<FixedPoint, 4> ExtractCubicRange(const FixedPoint& p0, const FixedPoint& p1,
                                            const FixedPoint& p2, const FixedPoint& p3,
                                            Fixed t0, Fixed t1) {
  // The whole curve is copied: the thirds below are not exact.
  if (t0 == 0 && t1 == kFixedOne) return {p0, p1, p2, p3};
  CubicRange range;
  range.Set(t0, t1);
  const std::array<Fixed, 4> x = ExtractCubicRangeAxis(p0.x, p1.x, p2.x, p3.x, range);
  const std::array<Fixed, 4> y = ExtractCubicRangeAxis(p0.y, p1.y, p2.y, p3.y, range);
  return {FixedPoint{x[0], y[0]}, FixedPoint{x[1], y[1]}, FixedPoint{x[2], y[2]},
          FixedPoint{x[3], y[3]}};
}

}  // namespace scryva
