#include "fonts/programs/multiple_master_fit.h"

#include <algorithm>
#include <cmath>

namespace scryva {

namespace {

// The fit works in doubles: the products of the quadratic's coefficients reach the fourth
// power of design-unit widths, beyond any 16.16 or 32.32 intermediate.
struct Bilinear {
  double a, b, c, d;  // a + b x + c y + d x y
  double At(double x, double y) const { return a + b * x + c * y + d * x * y; }
};

Bilinear FromMasters(const Fixed v[4]) {
  const double m0 = v[0] / 65536.0, m1 = v[1] / 65536.0, m2 = v[2] / 65536.0, m3 = v[3] / 65536.0;
  return {m0, m1 - m0, m2 - m0, m0 - m1 - m2 + m3};
}

// Whether `v` is negligible beside `scale`: such a coefficient or denominator is taken as 0.
bool Negligible(double v, double scale) { return std::fabs(v) <= 1e-9 * (scale + 1.0); }

// Saturating: beyond the square a blended width can pass what 16.16 holds.
Fixed ToFixed(double v) {
  const double scaled = std::round(v * 65536.0);
  if (!(scaled > kFixedMin)) return kFixedMin;
  if (scaled >= kFixedMax) return kFixedMax;
  return static_cast<Fixed>(scaled);
}

// A limit reaches at most a whole square beyond a side; a negative one is none.
constexpr int32_t kLargestLimit = 1024;

constexpr double kEdge = 1e-9;  // points this close outside the region count as on its edge

struct Point {
  double x, y;
};

// The allowed region: the unit square, or a glyph's octagon (its vertices in order around it).
class DesignRegion {
 public:
  explicit DesignRegion(const DesignLimits* limits) : octagon_(limits != nullptr) {
    if (!octagon_) return;
    double l[8];
    for (int i = 0; i < 8; ++i) l[i] = std::clamp<int32_t>((*limits)[i], 0, kLargestLimit) / 1024.0;
    const Point v[8] = {{-l[0], 0},     {-l[1], 1},     {0, 1 + l[7]}, {1, 1 + l[6]},
                        {1 + l[2], 1},  {1 + l[3], 0},  {1, -l[5]},    {0, -l[4]}};
    for (int i = 0; i < 8; ++i) vertices_[i] = v[i];
  }

  bool IsOctagon() const { return octagon_; }
  const Point& Vertex(int i) const { return vertices_[i]; }

  // Edges included. The octagon need not be convex (a glyph may allow more on one side than
  // the next), so it is tested by crossings rather than by the sides' half-planes.
  bool Contains(double x, double y) const {
    if (!octagon_) return x >= -kEdge && x <= 1 + kEdge && y >= -kEdge && y <= 1 + kEdge;
    bool inside = false;
    for (int i = 0, j = 7; i < 8; j = i++) {
      const Point& a = vertices_[j];
      const Point& b = vertices_[i];
      if (OnSegment(a, b, x, y)) return true;
      if ((a.y > y) != (b.y > y)) {
        const double crossing = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x < crossing) inside = !inside;
      }
    }
    return inside;
  }

 private:
  static bool OnSegment(const Point& a, const Point& b, double x, double y) {
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (std::fabs(cross) > kEdge * (length + 1.0)) return false;
    return x >= std::fmin(a.x, b.x) - kEdge && x <= std::fmax(a.x, b.x) + kEdge &&
           y >= std::fmin(a.y, b.y) - kEdge && y <= std::fmax(a.y, b.y) + kEdge;
  }

  bool octagon_;
  Point vertices_[8] = {};
};

DesignFit MakeFit(Point p, const Bilinear& w, double width, bool exact, bool clamp) {
  double x = p.x;
  double y = p.y;
  if (clamp) {
    x = std::fmin(1.0, std::fmax(0.0, x));
    y = std::fmin(1.0, std::fmax(0.0, y));
  }
  DesignFit fit;
  fit.x = ToFixed(x);
  fit.y = ToFixed(y);
  fit.weights[1] = ToFixed(x * (1 - y));
  fit.weights[2] = ToFixed((1 - x) * y);
  fit.weights[3] = ToFixed(x * y);
  fit.weights[0] = kFixedOne - fit.weights[1] - fit.weights[2] - fit.weights[3];
  const double blended = w.At(x, y);
  fit.blended_width = ToFixed(blended);
  if (exact) {
    fit.outcome = DesignFitOutcome::kExact;
  } else {
    fit.outcome = blended < width ? DesignFitOutcome::kTooNarrow : DesignFitOutcome::kTooWide;
  }
  return fit;
}

// The roots of qa t^2 + qb t + qc = 0, the larger first; a negligible leading term leaves the
// linear root, negligible terms both none.
int SolveQuadratic(double qa, double qb, double qc, double roots[2]) {
  const double scale = std::fabs(qa) + std::fabs(qb) + std::fabs(qc);
  if (Negligible(qa, scale)) {
    if (Negligible(qb, scale)) return 0;
    roots[0] = -qc / qb;
    return 1;
  }
  const double p = qb / qa;
  const double q = qc / qa;
  const double discriminant = p * p - 4 * q;
  if (discriminant == 0) {
    roots[0] = -p / 2;
    return 1;
  }
  if (discriminant < 0) return 0;
  const double root = std::sqrt(discriminant);
  roots[0] = (-p + root) / 2;
  roots[1] = (-p - root) / 2;
  return 2;
}

// Up to 16 boundary points (two on each octagon edge).
struct Candidates {
  Point points[16];
  int count = 0;
  void Add(Point p) { points[count++] = p; }
};

// The square's sides where the stem is the requested one: x = 0 (masters 0 and 2), y = 0 (0
// and 1), x = 1 (1 and 3), y = 1 (2 and 3); the stem is linear along each.
void SquareSidePoints(const Fixed stems[4], double target_stem, Candidates& out) {
  const auto on_side = [&](double from, double to, bool along_y, double fixed_coordinate) {
    const double change = to - from;
    if (Negligible(change, std::fabs(from) + std::fabs(to))) return;
    const double t = (target_stem - from) / change;
    if (t < 0 || t > 1) return;
    out.Add(along_y ? Point{fixed_coordinate, t} : Point{t, fixed_coordinate});
  };
  const double m[4] = {stems[0] / 65536.0, stems[1] / 65536.0, stems[2] / 65536.0,
                       stems[3] / 65536.0};
  on_side(m[0], m[2], true, 0);
  on_side(m[0], m[1], false, 0);
  on_side(m[1], m[3], true, 1);
  on_side(m[2], m[3], false, 1);
}

// The octagon's edges, in vertex order, where the stem is the requested one: along an edge
// from a to b the bilinear stem is quadratic in the edge parameter t; roots within [0, 1]
// count, the smaller first. An edge of no length (a limit of 0 joins two vertices) has none.
void OctagonEdgePoints(const DesignRegion& region, const Bilinear& s, double target_stem,
                       Candidates& out) {
  for (int i = 0; i < 8; ++i) {
    const Point& a = region.Vertex(i);
    const Point& b = region.Vertex((i + 1) % 8);
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (dx == 0 && dy == 0) continue;
    const double qa = s.d * dx * dy;
    const double qb = s.b * dx + s.c * dy + s.d * (a.x * dy + a.y * dx);
    const double qc = s.At(a.x, a.y) - target_stem;
    double roots[2];
    const int count = SolveQuadratic(qa, qb, qc, roots);
    for (int r = count - 1; r >= 0; --r) {
      const double t = roots[r];
      if (!std::isfinite(t) || t < -kEdge || t > 1 + kEdge) continue;
      const double u = std::fmin(1.0, std::fmax(0.0, t));
      out.Add({a.x + u * dx, a.y + u * dy});
    }
  }
}

// The index of the smallest error, compared from the last to the first, a later candidate
// winning only when strictly better.
template <class Error>
int LeastFromTheEnd(int count, Error error) {
  int best = count - 1;
  double best_error = error(best);
  for (int i = count - 2; i >= 0; --i) {
    const double e = error(i);
    if (e < best_error) {
      best = i;
      best_error = e;
    }
  }
  return best;
}

}  // namespace

DesignFit FitDesignPoint(const Fixed stems[4], const Fixed widths[4], Fixed stem, Fixed width,
                         const DesignLimits* limits) {
  const Bilinear s = FromMasters(stems);
  const Bilinear w = FromMasters(widths);
  const DesignRegion region(limits);
  const bool clamp = !region.IsOctagon();
  const double target_stem = stem / 65536.0;
  const double target_width = width / 65536.0;

  // Exact: x from the width equation, x = (width - w.a - w.c y) / (w.b + w.d y), put into
  // the stem equation gives qa y^2 + qb y + qc = 0.
  const double sa = s.a - target_stem;
  const double wa = target_width - w.a;
  const double qa = s.c * w.d - s.d * w.c;
  const double qb = sa * w.d + s.c * w.b - s.b * w.c + s.d * wa;
  const double qc = sa * w.b + s.b * wa;
  double roots[2];
  const int root_count = SolveQuadratic(qa, qb, qc, roots);
  for (int i = 0; i < root_count; ++i) {
    const double y = roots[i];
    const double denominator = w.b + w.d * y;
    if (!std::isfinite(y) || Negligible(denominator, std::fabs(w.b) + std::fabs(w.d))) continue;
    const double x = (wa - w.c * y) / denominator;
    if (std::isfinite(x) && region.Contains(x, y)) return MakeFit({x, y}, w, target_width, true, clamp);
  }

  Candidates boundary;
  if (region.IsOctagon()) {
    OctagonEdgePoints(region, s, target_stem, boundary);
  } else {
    SquareSidePoints(stems, target_stem, boundary);
  }
  if (boundary.count > 0) {
    const int best = LeastFromTheEnd(boundary.count, [&](int i) {
      return std::fabs(w.At(boundary.points[i].x, boundary.points[i].y) - target_width);
    });
    return MakeFit(boundary.points[best], w, target_width, false, clamp);
  }

  Candidates corners;
  if (region.IsOctagon()) {
    for (int i = 0; i < 8; ++i) corners.Add(region.Vertex(i));
  } else {
    for (const Point& corner : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}}) corners.Add(corner);
  }
  const int best = LeastFromTheEnd(corners.count, [&](int i) {
    const Point& c = corners.points[i];
    return 5 * std::fabs(s.At(c.x, c.y) - target_stem) + std::fabs(w.At(c.x, c.y) - target_width);
  });
  return MakeFit(corners.points[best], w, target_width, false, clamp);
}

}  // namespace scryva
