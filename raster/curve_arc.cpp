#include "raster/curve_arc.h"

#include <algorithm>
#include <cmath>

namespace scryva {

namespace {

struct Point2 {
  double x;
  double y;
};

Point2 ToDouble(const FixedPoint& p) { return {double(p.x), double(p.y)}; }

Point2 Lerp(const Point2& a, const Point2& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The blossom of the cubic at (a, b, c): de Casteljau with a different parameter at each
// level. B(u) is the blossom at (u, u, u); the control points of the part between u0 and u1
// are the blossoms at (u0, u0, u0), (u0, u0, u1), (u0, u1, u1) and (u1, u1, u1).
Point2 ArcBlossom(const Point2 (&p)[4], double a, double b, double c) {
  const Point2 p01 = Lerp(p[0], p[1], a), p12 = Lerp(p[1], p[2], a), p23 = Lerp(p[2], p[3], a);
  const Point2 p012 = Lerp(p01, p12, b), p123 = Lerp(p12, p23, b);
  return Lerp(p012, p123, c);
}

// Rounded into 16.16; the point lies in the hull of the curve's own points, so the clamp only
// guards against rounding at the very edge of the range.
Fixed RoundToFixed(double v) {
  return static_cast<Fixed>(std::clamp(std::nearbyint(v), -2147483647.0, 2147483647.0));
}

FixedPoint RoundPoint(const Point2& p) { return {RoundToFixed(p.x), RoundToFixed(p.y)}; }

}  // namespace

CubicArc::CubicArc(const FixedPoint& p0, const FixedPoint& c1, const FixedPoint& c2,
                   const FixedPoint& p1) {
  // B'(u) is the quadratic Bezier of the three control vectors 3 (c1 - p0), 3 (c2 - c1) and
  // 3 (p1 - c2).
  const Point2 d0{3.0 * (double(c1.x) - p0.x), 3.0 * (double(c1.y) - p0.y)};
  const Point2 d1{3.0 * (double(c2.x) - c1.x), 3.0 * (double(c2.y) - c1.y)};
  const Point2 d2{3.0 * (double(p1.x) - c2.x), 3.0 * (double(p1.y) - c2.y)};
  constexpr double kStep = 1.0 / kSteps;
  for (int k = 0; k <= kSteps; ++k) {
    const double u = k * kStep;
    const Point2 a = Lerp(d0, d1, u), b = Lerp(d1, d2, u);
    const Point2 d = Lerp(a, b, u);
    speed_[k] = std::hypot(d.x, d.y);
  }
  start_[0] = 0;
  for (int k = 0; k < kSteps; ++k) {
    start_[k + 1] = start_[k] + kStep * (speed_[k] + speed_[k + 1]) / 2;
  }
}

double CubicArc::DistanceAt(double u) const {
  if (!(u > 0)) return 0;
  if (u >= 1) return Length();
  constexpr double kStep = 1.0 / kSteps;
  const int k = std::min(static_cast<int>(u * kSteps), kSteps - 1);
  const double x = u - k * kStep;
  const double s0 = speed_[k], s1 = speed_[k + 1];
  // The speed grows linearly across the step: s0 + (s1 - s0) x / step.
  return start_[k] + s0 * x + (s1 - s0) * x * x / (2 * kStep);
}

double CubicArc::ParameterAt(double distance) const {
  if (!(distance > 0)) return 0;
  if (distance >= Length()) return 1;
  constexpr double kStep = 1.0 / kSteps;
  int k = static_cast<int>(std::upper_bound(start_, start_ + kSteps + 1, distance) - start_) - 1;
  k = std::clamp(k, 0, kSteps - 1);
  const double left = distance - start_[k];
  if (left <= 0) return k * kStep;
  // s0 x + a x^2 = left with a = (s1 - s0) / (2 step), solved in the form that stays exact
  // when the speed hardly changes (a near 0) and when it starts from 0.
  const double s0 = speed_[k], s1 = speed_[k + 1];
  const double a = (s1 - s0) / (2 * kStep);
  const double root = std::sqrt(std::max(0.0, s0 * s0 + 4 * a * left));
  const double denominator = s0 + root;
  const double x = denominator > 0 ? 2 * left / denominator : kStep;
  return std::min(k * kStep + std::clamp(x, 0.0, kStep), 1.0);
}

FixedPoint CubicPointAt(const FixedPoint& p0, const FixedPoint& c1, const FixedPoint& c2,
                        const FixedPoint& p1, double u) {
  if (!(u > 0)) return p0;
  if (u >= 1) return p1;
  const Point2 p[4] = {ToDouble(p0), ToDouble(c1), ToDouble(c2), ToDouble(p1)};
  return RoundPoint(ArcBlossom(p, u, u, u));
}

void CubicPart(const FixedPoint (&curve)[4], double u0, double u1, FixedPoint (&out)[4]) {
  if (u0 <= 0 && u1 >= 1) {
    std::copy(curve, curve + 4, out);
    return;
  }
  const Point2 p[4] = {ToDouble(curve[0]), ToDouble(curve[1]), ToDouble(curve[2]),
                       ToDouble(curve[3])};
  out[0] = u0 <= 0 ? curve[0] : RoundPoint(ArcBlossom(p, u0, u0, u0));
  out[1] = RoundPoint(ArcBlossom(p, u0, u0, u1));
  out[2] = RoundPoint(ArcBlossom(p, u0, u1, u1));
  out[3] = u1 >= 1 ? curve[3] : RoundPoint(ArcBlossom(p, u1, u1, u1));
}

}  // namespace scryva
