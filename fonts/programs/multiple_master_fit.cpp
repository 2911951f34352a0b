#include "fonts/programs/multiple_master_fit.h"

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

Fixed ToFixed(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }

constexpr double kEdge = 1e-9;  // points this close outside the square count as on its edge

bool InSquare(double x, double y) {
  return x >= -kEdge && x <= 1 + kEdge && y >= -kEdge && y <= 1 + kEdge;
}

DesignFit MakeFit(double x, double y, const Bilinear& w, double width, bool exact) {
  x = std::fmin(1.0, std::fmax(0.0, x));
  y = std::fmin(1.0, std::fmax(0.0, y));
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

struct Candidate {
  double x, y;
};

}  // namespace

DesignFit FitDesignPoint(const Fixed stems[4], const Fixed widths[4], Fixed stem, Fixed width) {
  const Bilinear s = FromMasters(stems);
  const Bilinear w = FromMasters(widths);
  const double target_stem = stem / 65536.0;
  const double target_width = width / 65536.0;

  // Exact: x from the width equation, x = (width - w.a - w.c y) / (w.b + w.d y), put into
  // the stem equation gives qa y^2 + qb y + qc = 0.
  const double sa = s.a - target_stem;
  const double wa = target_width - w.a;
  const double qa = s.c * w.d - s.d * w.c;
  const double qb = sa * w.d + s.c * w.b - s.b * w.c + s.d * wa;
  const double qc = sa * w.b + s.b * wa;
  const double scale = std::fabs(qa) + std::fabs(qb) + std::fabs(qc);
  double roots[2];
  int root_count = 0;
  if (Negligible(qa, scale)) {
    if (!Negligible(qb, scale)) roots[root_count++] = -qc / qb;
  } else {
    const double p = qb / qa;
    const double q = qc / qa;
    const double discriminant = p * p - 4 * q;
    if (discriminant == 0) {
      roots[root_count++] = -p / 2;
    } else if (discriminant > 0) {
      const double root = std::sqrt(discriminant);
      roots[root_count++] = (-p + root) / 2;  // the larger root is tried first
      roots[root_count++] = (-p - root) / 2;
    }
  }
  for (int i = 0; i < root_count; ++i) {
    const double y = roots[i];
    const double denominator = w.b + w.d * y;
    if (!std::isfinite(y) || Negligible(denominator, std::fabs(w.b) + std::fabs(w.d))) continue;
    const double x = (wa - w.c * y) / denominator;
    if (std::isfinite(x) && InSquare(x, y)) return MakeFit(x, y, w, target_width, true);
  }

  // The sides of the square where the stem is the requested one: x = 0 (masters 0 and 2),
  // y = 0 (0 and 1), x = 1 (1 and 3), y = 1 (2 and 3).
  Candidate sides[4];
  int side_count = 0;
  const auto on_side = [&](double from, double to, bool along_y, double fixed_coordinate) {
    const double change = to - from;
    if (Negligible(change, std::fabs(from) + std::fabs(to))) return;
    const double t = (target_stem - from) / change;
    if (t < 0 || t > 1) return;
    sides[side_count++] = along_y ? Candidate{fixed_coordinate, t} : Candidate{t, fixed_coordinate};
  };
  const double m[4] = {stems[0] / 65536.0, stems[1] / 65536.0, stems[2] / 65536.0,
                       stems[3] / 65536.0};
  on_side(m[0], m[2], true, 0);
  on_side(m[0], m[1], false, 0);
  on_side(m[1], m[3], true, 1);
  on_side(m[2], m[3], false, 1);
  if (side_count > 0) {
    int best = side_count - 1;
    double best_error = std::fabs(w.At(sides[best].x, sides[best].y) - target_width);
    for (int i = side_count - 2; i >= 0; --i) {
      const double error = std::fabs(w.At(sides[i].x, sides[i].y) - target_width);
      if (error < best_error) {
        best = i;
        best_error = error;
      }
    }
    return MakeFit(sides[best].x, sides[best].y, w, target_width, false);
  }

  const Candidate corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const auto corner_error = [&](const Candidate& c) {
    return 5 * std::fabs(s.At(c.x, c.y) - target_stem) + std::fabs(w.At(c.x, c.y) - target_width);
  };
  int best = 3;
  double best_error = corner_error(corners[3]);
  for (int i = 2; i >= 0; --i) {
    const double error = corner_error(corners[i]);
    if (error < best_error) {
      best = i;
      best_error = error;
    }
  }
  return MakeFit(corners[best].x, corners[best].y, w, target_width, false);
}

}  // namespace scryva
