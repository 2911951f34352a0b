#include "raster/cubic_monotone.h"

#include <algorithm>
#include <cmath>

namespace scryva {

namespace {

// A turning point nearer an end than this (in 1/65536 of the parameter) makes no piece.
constexpr Fixed kEndMargin = 4;

struct Point {
  double x;
  double y;
};

Fixed ToFixedSaturated(double v) {
  return static_cast<Fixed>(std::clamp(std::nearbyint(v), -double(kFixedMax), double(kFixedMax)));
}

// The blossom of the cubic at (a, b, c): (t, t, t) is the point at t, and (a, a, b), (a, b, b)
// are the inner control points of the part between a and b.
Point Blossom(const Point q[4], double a, double b, double c) {
  const auto lerp = [](const Point& p, const Point& r, double t) {
    return Point{p.x + (r.x - p.x) * t, p.y + (r.y - p.y) * t};
  };
  const Point l1[3] = {lerp(q[0], q[1], a), lerp(q[1], q[2], a), lerp(q[2], q[3], a)};
  const Point l2[2] = {lerp(l1[0], l1[1], b), lerp(l1[1], l1[2], b)};
  return lerp(l2[0], l2[1], c);
}

// Moves the inner controls onto the ends where they lie behind them for the piece's
// direction in one axis (or where the axis does not move at all).
void ClampAxis(Fixed& c1, Fixed& c2, Fixed v0, Fixed v3) {
  const auto sign = [](int64_t v) { return (v > 0) - (v < 0); };
  const int run = sign(int64_t{v3} - v0);
  if (run == 0 || sign(int64_t{c1} - v0) != run) c1 = v0;
  if (run == 0 || sign(int64_t{c2} - v3) != -run) c2 = v3;
}

}  // namespace

int QuadraticRootsInUnitInterval(double a, double b, double c, Fixed roots[2]) {
  const double largest = std::max({std::abs(a), std::abs(b), std::abs(c)});
  if (!(largest > 0) || !std::isfinite(largest)) return 0;
  a /= largest;
  b /= largest;
  c /= largest;
  double t[2];
  int found = 0;
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) < 1e-12) return 0;
    t[found++] = -c / b;
  } else {
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return 0;
    // The root of larger magnitude from the quadratic formula, the other from their product:
    // no cancellation between nearly equal terms.
    const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    t[found++] = q / a;
    if (q != 0) t[found++] = c / q;
  }
  int count = 0;
  for (int i = 0; i < found; ++i) {
    if (!(t[i] > 0 && t[i] < 1)) continue;
    const Fixed v = static_cast<Fixed>(std::lround(t[i] * kFixedOne));
    if (v > kEndMargin && v < kFixedOne - kEndMargin) roots[count++] = v;
  }
  if (count == 2) {
    if (roots[0] > roots[1]) std::swap(roots[0], roots[1]);
    if (roots[0] == roots[1]) count = 1;
  }
  return count;
}

MonotonePieces SplitCubicMonotone(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                                  const FixedPoint& p3) {
  const Point q[4] = {{double(p0.x), double(p0.y)},
                      {double(p1.x), double(p1.y)},
                      {double(p2.x), double(p2.y)},
                      {double(p3.x), double(p3.y)}};
  // The derivative 3 (k3 t^2) + 2 k2 t + k1 of each axis; exact in doubles for 16.16 points.
  Fixed cuts[5];
  int cut_count = 0;
  const auto roots_of = [&](double v0, double v1, double v2, double v3) {
    const double k3 = v3 - 3 * v2 + 3 * v1 - v0;
    const double k2 = 3 * v2 - 6 * v1 + 3 * v0;
    const double k1 = 3 * v1 - 3 * v0;
    cut_count += QuadraticRootsInUnitInterval(3 * k3, 2 * k2, k1, cuts + cut_count);
  };
  roots_of(q[0].x, q[1].x, q[2].x, q[3].x);
  roots_of(q[0].y, q[1].y, q[2].y, q[3].y);
  // At most four: ascending by insertion, equal parameters once.
  int sorted = 0;
  for (int i = 0; i < cut_count; ++i) {
    const Fixed v = cuts[i];
    int j = sorted;
    while (j > 0 && cuts[j - 1] > v) {
      cuts[j] = cuts[j - 1];
      --j;
    }
    if (j > 0 && cuts[j - 1] == v) {
      for (int k = j; k < sorted; ++k) cuts[k] = cuts[k + 1];
      continue;
    }
    cuts[j] = v;
    ++sorted;
  }
  cut_count = sorted;
  cuts[cut_count++] = kFixedOne;

  MonotonePieces out;
  Fixed start = 0;
  FixedPoint from = p0;
  for (int i = 0; i < cut_count; ++i) {
    const Fixed end = cuts[i];
    const double a = double(start) / kFixedOne, b = double(end) / kFixedOne;
    const Point c1 = Blossom(q, a, a, b), c2 = Blossom(q, a, b, b);
    FixedPoint to = p3;
    if (end != kFixedOne) {
      const Point m = Blossom(q, b, b, b);
      to = {ToFixedSaturated(m.x), ToFixedSaturated(m.y)};
    }
    CubicPoints& piece = out.pieces[out.count];
    piece = {from, {ToFixedSaturated(c1.x), ToFixedSaturated(c1.y)},
             {ToFixedSaturated(c2.x), ToFixedSaturated(c2.y)}, to};
    ClampAxis(piece[1].x, piece[2].x, piece[0].x, piece[3].x);
    ClampAxis(piece[1].y, piece[2].y, piece[0].y, piece[3].y);
    out.ends[out.count++] = end;
    start = end;
    from = to;
  }
  return out;
}

}  // namespace scryva
