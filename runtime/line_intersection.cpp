#include "runtime/line_intersection.h"

#include <algorithm>
#include <array>

#include "runtime/fixed.h"

namespace scryva {

namespace {

struct Point64 {
  int64_t x;
  int64_t y;
};

// Which side of the line a-b the point p lies on, as a 16.16 value whose sign is the answer:
// (p.y - a.y)(a.x - b.x) + (p.x - a.x)(b.y - a.y).
int64_t SideOf(const Point64& p, const Point64& a, const Point64& b) {
  return (((p.y - a.y) * (a.x - b.x)) >> 16) + (((p.x - a.x) * (b.y - a.y)) >> 16);
}

// The FixedDiv quotient of 64-bit operands; nothing when it does not fit 16.16.
std::optional<Fixed> DivideToFixed(int64_t numerator, int64_t denominator) {
  if (numerator == 0) return 0;
  if (denominator == 0) return std::nullopt;
  const uint64_t quotient =
      (static_cast<uint64_t>(Abs64(numerator)) << 16) / static_cast<uint64_t>(Abs64(denominator));
  if (quotient > static_cast<uint64_t>(kFixedMax)) return std::nullopt;
  const auto magnitude = static_cast<Fixed>(quotient);
  return (numerator < 0) != (denominator < 0) ? -magnitude : magnitude;
}

std::optional<FixedPoint> IntersectLinesCore(const std::array<FixedPoint, 4>& points,
                                             bool bounded) {
  // Centre the four points on their mean and shrink them until every coordinate is within
  // 64.0, so that the side products keep their precision without overflowing. The
  // arithmetic is 64-bit: centring points spread over the whole 32-bit range would wrap.
  int64_t mean_x = 0;
  int64_t mean_y = 0;
  for (const FixedPoint& p : points) {
    mean_x += p.x >> 2;
    mean_y += p.y >> 2;
  }
  std::array<Point64, 4> c;
  for (size_t i = 0; i < points.size(); ++i) c[i] = {points[i].x - mean_x, points[i].y - mean_y};
  const auto largest = [&c] {
    int64_t m = 0;
    for (const Point64& p : c) m = std::max({m, Abs64(p.x), Abs64(p.y)});
    return m;
  };
  while (largest() > 0x400000) {
    for (Point64& p : c) {
      p.x >>= 1;
      p.y >>= 1;
    }
  }
  if (bounded) {
    const bool p3_negative = SideOf(c[2], c[0], c[1]) < 0;
    const bool p4_negative = SideOf(c[3], c[0], c[1]) < 0;
    if (p3_negative == p4_negative) return std::nullopt;
  }
  const int64_t e1 = SideOf(c[0], c[2], c[3]);
  const int64_t e2 = SideOf(c[1], c[2], c[3]);
  if (bounded && (e1 < 0) == (e2 < 0)) return std::nullopt;
  // t is where the side value, linear along p1-p2, reaches zero.
  std::optional<Fixed> t = DivideToFixed(e1, e1 - e2);
  if (!t) return std::nullopt;
  if (bounded) t = std::clamp(*t, 0, kFixedOne);
  const int64_t rest = int64_t{kFixedOne} - *t;
  if (rest > kFixedMax) return std::nullopt;
  bool overflow = false;
  const auto blend = [&](Fixed v1, Fixed v2) {
    return FixedAddChecked(FixedMulChecked(static_cast<Fixed>(rest), v1, overflow),
                           FixedMulChecked(*t, v2, overflow), overflow);
  };
  const FixedPoint crossing{blend(points[0].x, points[1].x), blend(points[0].y, points[1].y)};
  if (overflow) return std::nullopt;
  return crossing;
}

}  // namespace

std::optional<FixedPoint> IntersectLines(const FixedPoint& p1, const FixedPoint& p2,
                                         const FixedPoint& p3, const FixedPoint& p4) {
  return IntersectLinesCore({p1, p2, p3, p4}, false);
}

std::optional<FixedPoint> IntersectSegments(const FixedPoint& p1, const FixedPoint& p2,
                                            const FixedPoint& p3, const FixedPoint& p4) {
  return IntersectLinesCore({p1, p2, p3, p4}, true);
}

}  // namespace scryva
