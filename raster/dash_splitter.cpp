#include "raster/dash_splitter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "raster/curve_arc.h"
#include "runtime/work_budget.h"

namespace scryva {

namespace {

// What each dash, and each segment skipped as invisible, costs of the task's work budget.
constexpr int32_t kDashWork = 100;
// 0.207: the fraction of the width under which a square cap's corner stays within a pixel.
constexpr Fixed kSquareCapReachFactor = 13565;

__extension__ typedef __int128 Wide;

// How far past the end of a dash its cap can light pixels, before and after a curve piece.
Fixed DashCapReach(int32_t cap, Fixed p, Fixed w) {
  switch (cap) {
    case kCapRound:
      return p < w / 2 ? 2 * FixedSqrt(FixedMul(p, w - p)) : FixedAddSaturated(w, p);
    case kCapSquare:
      return FixedAddSaturated(w, p);
    default:
      return p;
  }
}
Fixed DashCapReachAfter(int32_t cap, Fixed p, Fixed w) {
  switch (cap) {
    case kCapRound:
      return DashCapReach(cap, p, w);
    case kCapSquare:
      return p < FixedMul(kSquareCapReachFactor, w) ? 0 : FixedAddSaturated(w, p);
    default:
      return p < w / 2 ? 0 : p - w;
  }
}

// The stretch of the segment (as distances along it) inside the box; from = to = length when
// none of it is.
// Narrows [t0, t1] to where the line p + t d lies inside lo..hi.
void ClipLine(const double (&p)[2], const double (&d)[2], const double (&lo)[2],
              const double (&hi)[2], double& t0, double& t1) {
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) {
      if (p[axis] < lo[axis] || p[axis] > hi[axis]) t0 = 2;
      continue;
    }
    double a = (lo[axis] - p[axis]) / d[axis];
    double b = (hi[axis] - p[axis]) / d[axis];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
}

// The device clip grown by how far a dash's body and caps reach from its centre line in
// device pixels (a width under the larger scale factor, and a pixel), and the map of user
// points (raw, in units of the stroke's scale) into device space, in doubles. The boxes in user
// space are unbounded where the matrix's inverse does not fit 16.16; this one never is.
struct DeviceReach {
  explicit DeviceReach(const StrokeMetrics& metrics) : m(metrics.matrix) {
    unit = metrics.scale / 65536.0 / 65536.0;
    const double stretch = std::max(std::hypot(double(m.a), double(m.b)),
                                    std::hypot(double(m.c), double(m.d))) / 65536.0;
    // |M u| is at most the sum of the columns' lengths.
    const double reach = 2 * stretch * (metrics.width * unit) + 1;
    lo[0] = metrics.clip_rect.x0 - reach;
    lo[1] = metrics.clip_rect.y0 - reach;
    hi[0] = metrics.clip_rect.x1 + reach;
    hi[1] = metrics.clip_rect.y1 + reach;
    // The clip, a pixel larger, mapped back into raw units once, and the user length of a
    // device pixel along the direction the matrix shrinks most.
    const double a = m.a / 65536.0, b = m.b / 65536.0, c = m.c / 65536.0, d = m.d / 65536.0;
    const double det = a * d - b * c;
    invertible = det != 0 && std::isfinite(det) && unit > 0;
    if (!invertible) return;
    const IntRect& r = metrics.clip_rect;
    const double xs[4] = {r.x0 - 1.0, r.x1 + 1.0, r.x1 + 1.0, r.x0 - 1.0};
    const double ys[4] = {r.y0 - 1.0, r.y0 - 1.0, r.y1 + 1.0, r.y1 + 1.0};
    for (int k = 0; k < 4; ++k) {
      const double dx = xs[k] - m.tx / 65536.0, dy = ys[k] - m.ty / 65536.0;
      user_clip.x[k] = (d * dx - c * dy) / det / unit;
      user_clip.y[k] = (a * dy - b * dx) / det / unit;
    }
    // The smaller singular value of the linear part.
    const double sum = a * a + b * b + c * c + d * d;
    const double least = (sum - std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2;
    if (!(least > 0)) return;
    user_clip.pixel = 1 / std::sqrt(least) / unit;
    user_clip.known = std::isfinite(user_clip.pixel);
  }
  void Map(const FixedPoint& p, double (&out)[2]) const {
    const double x = p.x * unit, y = p.y * unit;
    out[0] = (m.a * x + m.c * y + m.tx) / 65536.0;
    out[1] = (m.b * x + m.d * y + m.ty) / 65536.0;
  }
  // The part of the clip (a pixel larger) that lies within [band_lo, band_hi] across the
  // direction from `origin` to `toward`: its extent along that direction and across it, in raw
  // units from `origin`.
  struct Stretch {
    double least = -HUGE_VAL, most = HUGE_VAL;              // along
    double cross_least = -HUGE_VAL, cross_most = HUGE_VAL;  // across
  };
  // False when no part of the clip lies in the band. When the direction is not defined the
  // stretch is unbounded and true is returned.
  bool ClipStretch(const FixedPoint& origin, const FixedPoint& toward, double band_lo,
                   double band_hi, Stretch& out) const {
    out = Stretch{};
    const double ux = double(toward.x) - origin.x, uy = double(toward.y) - origin.y;
    const double length = std::hypot(ux, uy);
    if (length == 0 || !invertible) return true;
    // Each corner as (distance along, distance across) from the origin, in raw units.
    double a[4], c[4];
    for (int k = 0; k < 4; ++k) {
      const double vx = user_clip.x[k] - origin.x, vy = user_clip.y[k] - origin.y;
      a[k] = (vx * ux + vy * uy) / length;
      c[k] = (ux * vy - uy * vx) / length;
    }
    // The extent of the corner polygon cut to the band.
    out.least = out.cross_least = HUGE_VAL;
    out.most = out.cross_most = -HUGE_VAL;
    const auto take = [&](double along_at, double across_at) {
      out.least = std::min(out.least, along_at);
      out.most = std::max(out.most, along_at);
      out.cross_least = std::min(out.cross_least, across_at);
      out.cross_most = std::max(out.cross_most, across_at);
    };
    for (int k = 0; k < 4; ++k) {
      const int j = (k + 1) % 4;
      if (c[k] >= band_lo && c[k] <= band_hi) take(a[k], c[k]);
      for (const double edge : {band_lo, band_hi}) {
        if ((c[k] - edge) * (c[j] - edge) < 0) {
          take(a[k] + (a[j] - a[k]) * (edge - c[k]) / (c[j] - c[k]), edge);
        }
      }
    }
    return out.least <= out.most;
  }
  // Narrows [t0, t1] (fractions of the straight segment) to where a dash can reach the clip:
  // its body covers `across` on either side of the segment and its caps reach `along` past its
  // ends (raw units). Only the stretch of the segment that the clip spans within the band the
  // body covers can be seen: a stroke far wider than the clip is thus walked only across the
  // clip, not along its whole width.
  void ClipAlong(const StrokeSegment& s, double across, double along, double& t0,
                 double& t1) const {
    Stretch seen;
    if (!ClipStretch(s.p0, s.p1, -across, across, seen)) {
      t0 = 2;
      return;
    }
    const double length = std::hypot(double(s.p1.x) - s.p0.x, double(s.p1.y) - s.p0.y);
    if (length == 0 || !std::isfinite(seen.least) || !std::isfinite(seen.most)) return;
    t0 = std::max(t0, (seen.least - along) / length);
    t1 = std::min(t1, (seen.most + along) / length);
  }
  // Where a curve piece stands against the clip seen along its chord. Its points lie in the
  // hull of `part` and its direction turns from the chord's by at most the angle whose sine is
  // the largest turn of its control polygon. A dash at a point of the piece covers, in its own
  // frame, `along` before and after and `across` on either side. A point of the clip at
  // (da, dc) from that point, along and across the chord, has the dash frame's coordinates
  // da cos + dc sin and dc cos - da sin: so dc is within across + along sin, and da within
  // (along + |dc| sin) / cos. The second term is the fan of the dashes' ends: wide where the
  // piece turns and the clip lies far across, and narrowing as the piece is split.
  enum class Along { kUnknown, kCulled, kPartly, kWholly };
  struct CurveView {
    Along where = Along::kUnknown;
    bool fanned = false;  // the fan, not the clip, spans the piece
  };
  CurveView CurveAlong(const FixedPoint (&part)[4], double across, double along) const {
    const double ux = double(part[3].x) - part[0].x, uy = double(part[3].y) - part[0].y;
    const double length = std::hypot(ux, uy);
    if (length == 0) return {};
    double sine = 0;
    for (int k = 0; k < 3; ++k) {
      const double vx = double(part[k + 1].x) - part[k].x, vy = double(part[k + 1].y) - part[k].y;
      const double v = std::hypot(vx, vy);
      if (v == 0) continue;
      if (vx * ux + vy * uy < 0) return {};
      sine = std::max(sine, std::abs(ux * vy - uy * vx) / (v * length));
    }
    // Past a turn of about 86 degrees the fan is unbounded: split first.
    const double cosine = std::sqrt(std::max(0.0, 1 - sine * sine));
    if (cosine < 1.0 / 16) return {};
    double a0 = HUGE_VAL, a1 = -HUGE_VAL, c0 = HUGE_VAL, c1 = -HUGE_VAL;
    for (const FixedPoint& p : part) {
      const double dx = double(p.x) - part[0].x, dy = double(p.y) - part[0].y;
      const double a = (dx * ux + dy * uy) / length, c = (ux * dy - uy * dx) / length;
      a0 = std::min(a0, a);
      a1 = std::max(a1, a);
      c0 = std::min(c0, c);
      c1 = std::max(c1, c);
    }
    const double band = across + along * sine;
    Stretch seen;
    if (!ClipStretch(part[0], part[3], c0 - band, c1 + band, seen)) return {Along::kCulled};
    if (!std::isfinite(seen.least) || !std::isfinite(seen.most)) return {};
    const double far_across = std::max({0.0, seen.cross_most - c0, c1 - seen.cross_least});
    const double fan = far_across * sine / cosine;
    const double reach = along / cosine + fan;
    if (seen.most < a0 - reach || seen.least > a1 + reach) return {Along::kCulled};
    const bool wholly = seen.least - reach <= a0 && seen.most + reach >= a1;
    return {wholly ? Along::kWholly : Along::kPartly, 4 * fan > a1 - a0};
  }

  template <size_t N>
  bool Culls(const FixedPoint (&points)[N]) const {
    double mapped[N][2];
    for (size_t k = 0; k < N; ++k) Map(points[k], mapped[k]);
    for (int axis = 0; axis < 2; ++axis) {
      bool below = true, above = true;
      for (size_t k = 0; k < N; ++k) {
        below = below && mapped[k][axis] < lo[axis];
        above = above && mapped[k][axis] > hi[axis];
      }
      if (below || above) return true;
    }
    return false;
  }
  template <size_t N>
  bool Holds(const FixedPoint (&points)[N]) const {
    for (const FixedPoint& p : points) {
      double q[2];
      Map(p, q);
      if (q[0] < lo[0] || q[0] > hi[0] || q[1] < lo[1] || q[1] > hi[1]) return false;
    }
    return true;
  }

  const FixedMatrix& m;
  double unit;  // user units per raw unit of the stroke's scale
  double lo[2];
  double hi[2];
  bool invertible = false;
  DashSplitter::UserClip user_clip;
};

// The stretch of the segment (as distances along it) inside the box and the grown device clip;
// from = to = length when none of it is.
void VisibleStretch(const FixedRect& box, const DeviceReach& device, const StrokeSegment& s,
                    double across, double along, int64_t length, int64_t& from, int64_t& to) {
  double t0 = 0, t1 = 1;
  const double d[2] = {double(s.p1.x) - s.p0.x, double(s.p1.y) - s.p0.y};
  const double p[2] = {double(s.p0.x), double(s.p0.y)};
  const double lo[2] = {double(box.x0), double(box.y0)};
  const double hi[2] = {double(box.x1), double(box.y1)};
  ClipLine(p, d, lo, hi, t0, t1);
  double q0[2], q1[2];
  device.Map(s.p0, q0);
  device.Map(s.p1, q1);
  const double dq[2] = {q1[0] - q0[0], q1[1] - q0[1]};
  ClipLine(q0, dq, device.lo, device.hi, t0, t1);
  device.ClipAlong(s, across, along, t0, t1);
  if (t0 > t1) {
    from = to = length;
    return;
  }
  from = std::clamp<int64_t>(static_cast<int64_t>(std::floor(t0 * double(length))), 0, length);
  to = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(t1 * double(length))), from, length);
}

// The linear part of a matrix in doubles, mapping (x, y) to (a x + c y, b x + d y).
struct Linear {
  double a, b, c, d;

  double LengthOf(double ux, double uy) const {
    return std::hypot(a * ux + c * uy, b * ux + d * uy);
  }
};

// The smallest or largest |K u| over the directions u a curve's tangent takes. Those lie in the
// cone of the derivative's three control vectors; over a cone |K u| peaks at one of its edges
// or along K's major or minor axis when that lies inside. A cone of half a turn or more holds
// every direction. Zero for a curve with no direction.
double ExtremeOverCurve(const Linear& k, const StrokeSegment& s, bool largest) {
  const double pi = std::acos(-1.0);
  const double vectors[3][2] = {{double(s.c1.x) - s.p0.x, double(s.c1.y) - s.p0.y},
                                {double(s.c2.x) - s.c1.x, double(s.c2.y) - s.c1.y},
                                {double(s.p1.x) - s.c2.x, double(s.p1.y) - s.c2.y}};
  double angles[3];
  int n = 0;
  double extreme = 0;
  for (const auto& v : vectors) {
    if (v[0] == 0 && v[1] == 0) continue;
    angles[n] = std::atan2(v[1], v[0]);
    const double length = k.LengthOf(std::cos(angles[n]), std::sin(angles[n]));
    extreme = n == 0 ? length : largest ? std::max(extreme, length) : std::min(extreme, length);
    ++n;
  }
  if (n == 0) return 0;
  // At most three: sorted by hand.
  for (int i = 1; i < n; ++i) {
    for (int j = i; j > 0 && angles[j - 1] > angles[j]; --j) std::swap(angles[j - 1], angles[j]);
  }
  // The cone runs counter-clockwise from `from` by `span`: the complement of the widest gap
  // between neighbouring directions.
  double from = angles[0], widest_gap = 2 * pi;
  for (int i = 0; i < n; ++i) {
    const double next = i + 1 < n ? angles[i + 1] : angles[0] + 2 * pi;
    if (i == 0 || next - angles[i] > widest_gap) {
      widest_gap = next - angles[i];
      from = next;
    }
  }
  const double span = 2 * pi - widest_gap;
  // |K u|^2 is a quadratic form in the angle of u: largest along the major axis, smallest a
  // quarter turn away; either axis may point both ways.
  const double qa = k.a * k.a + k.b * k.b;
  const double qc = k.c * k.c + k.d * k.d;
  const double qb = k.a * k.c + k.b * k.d;
  const double axis = 0.5 * std::atan2(2 * qb, qa - qc) + (largest ? 0 : pi / 2);
  const auto inside = [&](double angle) {
    const double offset = std::fmod(std::fmod(angle - from, 2 * pi) + 2 * pi, 2 * pi);
    return offset <= span;
  };
  if (span >= pi || inside(axis) || inside(axis + pi)) {
    const double v = k.LengthOf(std::cos(axis), std::sin(axis));
    extreme = largest ? std::max(extreme, v) : std::min(extreme, v);
  }
  return extreme;
}

// Whether the pattern's stripes lie less than a quarter device pixel apart wherever the
// segment runs: the cell grid shows such a stretch solid, however many dashes it would take.
// The ends of the dashes cross the stroke along the centre line's normal in user space, and the
// matrix shears them: stripes one user unit apart along u lie |det M| / |adj(M)' u| device pixels
// apart measured across them (the stretch |M u| itself where the matrix keeps angles). Measured
// along the curve instead, a shearing matrix would keep thousands of dashes that draw as one.
struct Fineness {
  bool everywhere = false;  // too fine along every direction the segment takes
  bool somewhere = false;   // too fine along at least one of them
};
Fineness PatternFineness(const StrokeMetrics& metrics, const StrokeSegment& s, int64_t period) {
  const FixedMatrix& m = metrics.matrix;
  const double det = std::abs(double(m.a) * m.d - double(m.b) * m.c) / (65536.0 * 65536.0);
  // adj(M) transposed: u maps to (d ux - b uy, -c ux + a uy).
  const Linear adjugate{m.d / 65536.0, -(m.c / 65536.0), -(m.b / 65536.0), m.a / 65536.0};
  double least = 0, most = 0;  // |adj(M)' u| over the directions
  if (s.curve) {
    least = ExtremeOverCurve(adjugate, s, false);
    most = ExtremeOverCurve(adjugate, s, true);
  } else {
    const double dx = double(s.p1.x) - s.p0.x, dy = double(s.p1.y) - s.p0.y;
    const double length = std::hypot(dx, dy);
    if (length > 0) least = most = adjugate.LengthOf(dx / length, dy / length);
  }
  Fineness out;
  if (most == 0 || det == 0) return out;
  const double device_period = double(period) / 65536.0 * (metrics.scale / 65536.0) * det;
  out.everywhere = least > 0 && device_period / least < 0.25;
  out.somewhere = device_period / most < 0.25;
  return out;
}

// A sub-curve of a dash is culled when all its points lie beyond one side of the box.
bool CurvePartCulled(const FixedRect& box, const FixedPoint (&p)[4]) {
  return CubicCullTest(box, p[0], p[1], p[2], p[3]);
}

// Pieces of a curve smaller than this many device pixels are not split further to find where
// the curve enters the visible box; nor are pieces past this depth.
constexpr double kVisibleSplitPixels = 8;
constexpr int kVisibleSplitDepth = 16;
// A visible piece along part of which the pattern is too fine to show is split further while
// it would hold more than this many periods, so that only the part where it shows is walked.
constexpr double kFineSplitPeriods = 64;

enum class PieceKind { kInvisible, kWalk, kSolid };

struct CurveSplitter {
  const StrokeMetrics& metrics;
  const FixedRect& box;
  const DeviceReach& device;
  int64_t period;
  EngineContext& ctx;
  double across;  // how far a dash's body and caps reach, as for straight segments
  double along;
  // The caps swallow every gap: the visible pieces are drawn solid, however the pattern
  // falls on them, so neither its fineness nor its fan need be found.
  bool gaps_hidden;

  // Calls run(u0, u1, kind) for consecutive parameter ranges of the curve, in order.
  template <typename Run>
  void Split(const StrokeSegment& s, double u0, double u1, int depth, Run& run) const {
    const FixedPoint curve[4] = {s.p0, s.c1, s.c2, s.p1};
    FixedPoint part[4];
    CubicPart(curve, u0, u1, part);
    ChargeWorkBudget(ctx, 1);
    const DeviceReach::CurveView seen = device.CurveAlong(part, across, along);
    if (CurvePartCulled(box, part) || device.Culls(part) ||
        seen.where == DeviceReach::Along::kCulled) {
      run(u0, u1, PieceKind::kInvisible);
      return;
    }
    bool inside = seen.where == DeviceReach::Along::kWholly;
    double x0 = part[0].x, x1 = part[0].x, y0 = part[0].y, y1 = part[0].y;
    double reach = 0;  // the control polygon's length, at least the curve's
    for (int k = 0; k < 4; ++k) {
      const FixedPoint& p = part[k];
      inside = inside && p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1;
      x0 = std::min<double>(x0, p.x);
      x1 = std::max<double>(x1, p.x);
      y0 = std::min<double>(y0, p.y);
      y1 = std::max<double>(y1, p.y);
      if (k > 0) reach += std::hypot(double(p.x) - part[k - 1].x, double(p.y) - part[k - 1].y);
    }
    StrokeSegment piece = s;
    piece.p0 = part[0];
    piece.c1 = part[1];
    piece.c2 = part[2];
    piece.p1 = part[3];
    inside = inside && device.Holds(part);
    const bool last = depth >= kVisibleSplitDepth;
    const bool small = std::max(x1 - x0, y1 - y0) < kVisibleSplitPixels * metrics.device_pixel;
    if (gaps_hidden && (last || inside || small)) {
      run(u0, u1, PieceKind::kSolid);
      return;
    }
    const Fineness fine = PatternFineness(metrics, piece, period);
    if (fine.everywhere) {
      run(u0, u1, PieceKind::kSolid);
      return;
    }
    const bool mixed = fine.somewhere && reach > kFineSplitPeriods * double(period);
    // Where the dashes' ends fan out across a turn, few of them cross the clip: split while
    // that can spare more than a few dozen dashes.
    const bool fanned =
        !gaps_hidden && seen.fanned && reach > kFineSplitPeriods * double(period);
    if (last || ((inside || small) && !mixed && !fanned)) {
      run(u0, u1, PieceKind::kWalk);
      return;
    }
    const double mid = (u0 + u1) / 2;
    Split(s, u0, mid, depth + 1, run);
    Split(s, mid, u1, depth + 1, run);
  }
};

}  // namespace

SegmentMeasure::SegmentMeasure(const StrokeSegment& s) : segment_(s) {
  if (s.curve) {
    arc_.emplace(s.p0, s.c1, s.c2, s.p1);
    length_ = std::llround(arc_->Length());
    return;
  }
  const double dx = double(s.p1.x) - s.p0.x, dy = double(s.p1.y) - s.p0.y;
  if (dy == 0) {
    length_ = static_cast<int64_t>(std::abs(dx));
  } else if (dx == 0) {
    length_ = static_cast<int64_t>(std::abs(dy));
  } else {
    length_ = std::llround(std::hypot(dx, dy));
  }
}

double SegmentMeasure::ParameterAt(int64_t distance) const {
  if (distance <= 0 || length_ == 0) return 0;
  if (distance >= length_) return 1;
  if (arc_) return arc_->ParameterAt(double(distance));
  return double(distance) / double(length_);
}

int64_t SegmentMeasure::DistanceAt(double u) const {
  if (!(u > 0)) return 0;
  if (u >= 1) return length_;
  const double d = arc_ ? arc_->DistanceAt(u) : u * double(length_);
  return std::clamp<int64_t>(std::llround(d), 0, length_);
}

FixedPoint SegmentMeasure::PointAt(int64_t distance) const {
  const StrokeSegment& s = segment_;
  if (distance <= 0 || length_ == 0) return s.p0;
  if (distance >= length_) return s.p1;
  if (arc_) return CubicPointAt(s.p0, s.c1, s.c2, s.p1, arc_->ParameterAt(double(distance)));
  const auto along = [&](Fixed a, Fixed b) {
    return static_cast<Fixed>(a + static_cast<int64_t>(Wide{int64_t{b} - a} * distance / length_));
  };
  return {along(s.p0.x, s.p1.x), along(s.p0.y, s.p1.y)};
}

StrokeSegment SegmentMeasure::Part(int64_t from, int64_t to) const {
  StrokeSegment piece = segment_;
  if (!segment_.curve) {
    piece.p0 = PointAt(from);
    piece.p1 = PointAt(to);
  } else {
    const FixedPoint curve[4] = {segment_.p0, segment_.c1, segment_.c2, segment_.p1};
    FixedPoint part[4];
    CubicPart(curve, ParameterAt(from), ParameterAt(to), part);
    piece.p0 = part[0];
    piece.c1 = part[1];
    piece.c2 = part[2];
    piece.p1 = part[3];
  }
  // Only the path's own corners keep their join style.
  if (from > 0) piece.vertex_flags &= ~kVertexAtStart;
  if (to < length_) piece.vertex_flags &= ~kVertexAtEnd;
  return piece;
}

int64_t SegmentLength(const StrokeSegment& s) { return SegmentMeasure(s).Length(); }

FixedPoint PointAlong(const StrokeSegment& s, int64_t distance) {
  return SegmentMeasure(s).PointAt(distance);
}

bool DashGapsInvisible(const SmallIntArray<8>& lengths, Fixed threshold) {
  const size_t n = lengths.Count();
  const size_t step = n % 2 == 0 ? 2 : 1;
  for (size_t i = n % 2 == 0 ? 1 : 0; i < n; i += step) {
    if (lengths[i] > threshold) return false;
  }
  return true;
}

DashSplitter::DashSplitter(EngineContext& ctx, Arena& arena, const StrokeMetrics& metrics,
                           SubpathHandler& wrapped)
    : ctx_(ctx), metrics_(metrics), wrapped_(wrapped), dash_(arena, metrics) {
  const SmallIntArray<8>& lengths = metrics.dash_lengths;
  int64_t sum = 0;
  for (size_t i = 0; i < lengths.Count(); ++i) {
    if (lengths[i] < 0) solid_ = true;
    sum += lengths[i];
  }
  period_ = lengths.Count() % 2 == 1 ? 2 * sum : sum;
  // A pattern finer than a quarter pixel shows as solid on the coverage grid anyway.
  const int64_t finest = std::max<int64_t>(5, metrics.device_pixel / 4);
  if (period_ < finest) solid_ = true;
  const Fixed p = metrics.device_pixel;
  if (metrics.hairline) {
    threshold_ = threshold_after_curve_ = p;
    solid_ = solid_ || DashGapsInvisible(lengths, p);
  } else {
    threshold_ = DashCapReach(metrics.params->line_cap, p, metrics.width);
    threshold_after_curve_ = DashCapReachAfter(metrics.params->line_cap, p, metrics.width);
  }
  clip_ = DeviceReach(metrics).user_clip;
}

namespace {

// The unit direction from one point to another; false where they coincide.
bool UnitDirection(const FixedPoint& from, const FixedPoint& to, double& x, double& y) {
  x = double(to.x) - from.x;
  y = double(to.y) - from.y;
  const double length = std::hypot(x, y);
  if (length == 0) return false;
  x /= length;
  y /= length;
  return true;
}
// The direction a segment leaves its start in, and the one it reaches its end in.
bool StartDirection(const StrokeSegment& s, double& x, double& y) {
  const FixedPoint& next = !s.curve ? s.p1 : s.c1 != s.p0 ? s.c1 : s.c2 != s.p0 ? s.c2 : s.p1;
  return UnitDirection(s.p0, next, x, y);
}
bool EndDirection(const StrokeSegment& s, double& x, double& y) {
  const FixedPoint& before = !s.curve ? s.p0 : s.c2 != s.p1 ? s.c2 : s.c1 != s.p1 ? s.c1 : s.p0;
  return UnitDirection(before, s.p1, x, y);
}

}  // namespace

bool DashSplitter::DashHoldsClip(const SegmentList& dash) const {
  if (!clip_.known || metrics_.hairline || dash.IsEmpty()) return false;
  // A pixel inside the dash's edges, so that the outline's own tolerances cannot matter.
  const double h = double(metrics_.half_width) - clip_.pixel;
  if (!(h > 0)) return false;
  // Whether every corner lies at `lo` to `hi` along the direction (x, y) from `origin`, and
  // within h across it; round caps add the corners within h of the ends.
  const auto holds = [&](const FixedPoint& origin, double x, double y, double lo, double hi,
                         bool round) {
    for (int k = 0; k < 4; ++k) {
      const double dx = clip_.x[k] - origin.x, dy = clip_.y[k] - origin.y;
      const double a = dx * x + dy * y, c = dx * y - dy * x;
      const double beyond = a < lo ? lo - a : a > hi ? a - hi : 0;
      if (round ? std::hypot(beyond, c) > h : beyond > 0 || std::abs(c) > h) return false;
    }
    return true;
  };
  const int32_t cap = metrics_.params->line_cap;
  const StrokeSegment& first = dash.At(0);
  const StrokeSegment& last = dash.At(dash.Count() - 1);
  double x, y;
  if (dash.Count() == 1 && !first.curve && StartDirection(first, x, y)) {
    // A straight dash: its body and both caps.
    const double length = std::hypot(double(first.p1.x) - first.p0.x,
                                     double(first.p1.y) - first.p0.y);
    if (cap == kCapSquare) return holds(first.p0, x, y, -h, length + h, false);
    if (cap == kCapRound) return holds(first.p0, x, y, 0, length, true);
    return holds(first.p0, x, y, clip_.pixel, length - clip_.pixel, false);
  }
  if (cap == kCapRound) {
    return holds(first.p0, 1, 0, 0, 0, true) || holds(last.p1, 1, 0, 0, 0, true);
  }
  if (cap != kCapSquare) return false;
  if (StartDirection(first, x, y) && holds(first.p0, x, y, -h, 0, false)) return true;
  return EndDirection(last, x, y) && holds(last.p1, x, y, 0, h, false);
}

const SegmentMeasure& DashSplitter::MeasureOf(const StrokeSegment& segment) {
  if (measured_ != &segment) {
    measure_.emplace(segment);
    measured_ = &segment;
  }
  return *measure_;
}

void DashSplitter::CopyRange(const SegmentList& list, const PathPosition& from,
                             const PathPosition& to) {
  for (size_t i = from.segment; i <= to.segment && i < list.Count(); ++i) {
    const SegmentMeasure& measure = MeasureOf(list.At(i));
    const int64_t length = measure.Length();
    const int64_t a = i == from.segment ? from.distance : 0;
    const int64_t b = i == to.segment ? to.distance : length;
    // A dash that starts at the very end of a segment starts on the next one.
    if (a == length && i < to.segment) continue;
    dash_.Append(measure.Part(a, b));
  }
}

void DashSplitter::EmitDash(const SegmentList& list, const PathPosition& from,
                            const PathPosition& to, OutlineEmitter& emitter) {
  if (clip_covered_) return;
  ChargeWorkBudget(ctx_, kDashWork);
  if (from.segment == to.segment && from.segment < list.Count()) {
    // A dash of one piece has no join: only its caps reach beyond it.
    const SegmentMeasure& measure = MeasureOf(list.At(from.segment));
    const FixedRect& box = metrics_.hairline ? metrics_.cull : metrics_.cap_cull;
    const StrokeSegment part = measure.Part(from.distance, to.distance);
    const bool culled = part.curve ? CubicCullTest(box, part.p0, part.c1, part.c2, part.p1)
                                   : LineCullTest(box, part.p0, part.p1);
    if (culled) return;
  }
  dash_.Clear();
  CopyRange(list, from, to);
  wrapped_.HandleSubpath(dash_, emitter);
  clip_covered_ = DashHoldsClip(dash_);
  dash_.Clear();
}

void DashSplitter::HandleSubpath(SegmentList& list, OutlineEmitter& emitter) {
  // A cleared list reuses its storage: a measure kept from the last subpath is stale.
  measured_ = nullptr;
  if (list.IsEmpty() || clip_covered_) return;
  if (solid_) {
    wrapped_.HandleSubpath(list, emitter);
    return;
  }
  const SmallIntArray<8>& lengths = metrics_.dash_lengths;
  const size_t n = lengths.Count();
  // Gaps the caps swallow leave the subpath drawn as if solid. One segment is stroked solid at
  // once; along several, every stretch that can be seen is one dash that turns the corners
  // with their joins, and where the pattern starts in a gap the start keeps its caps.
  bool any_curve = false;
  for (const StrokeSegment& s : list.Segments()) any_curve = any_curve || s.from_curve;
  const bool gaps_hidden =
      DashGapsInvisible(lengths, any_curve ? threshold_after_curve_ : threshold_);
  if (gaps_hidden && (metrics_.hairline || list.Count() == 1)) {
    wrapped_.HandleSubpath(list, emitter);
    return;
  }
  // The phase, reduced modulo the period first so that a huge phase costs no more than the
  // pattern's length; a negative phase counts back from the start.
  int64_t d = metrics_.dash_phase % period_;
  if (d < 0) d += period_;
  size_t entry = 0;
  bool on = true;
  while (d > 0 && d >= lengths[entry]) {
    d -= lengths[entry];
    entry = (entry + 1) % n;
    on = !on;
  }
  int64_t remaining = lengths[entry] - d;
  const auto next_entry = [&] {
    entry = (entry + 1) % n;
    on = !on;
    remaining = lengths[entry];
  };

  // The first dash of a closed subpath is kept back and stroked with the last one, so that
  // the dash turns the corner at the start point.
  const bool closed = list.Closed();
  bool first_kept = false;
  bool first_open = closed && on;
  PathPosition first_end;
  bool dash_open = false;
  PathPosition dash_start;
  const auto end_dash = [&](const PathPosition& at) {
    if (first_open) {
      first_open = false;
      first_kept = true;
      first_end = at;
    } else {
      EmitDash(list, dash_start, at, emitter);
    }
    dash_open = false;
  };

  // Where the pattern stands `amount` further on: its entry, whether that entry is a dash, and
  // what is left of it. A whole number of periods costs nothing.
  struct Stand {
    size_t entry;
    bool on;
    int64_t remaining;
  };
  const auto advanced = [&](Stand st, int64_t amount) {
    const auto next = [&] {
      st.entry = (st.entry + 1) % n;
      st.on = !st.on;
      st.remaining = lengths[st.entry];
    };
    if (amount < st.remaining) {
      st.remaining -= amount;
      return st;
    }
    amount = (amount - st.remaining) % period_;
    next();
    while (amount >= st.remaining) {
      amount -= st.remaining;
      next();
    }
    st.remaining -= amount;
    return st;
  };
  // Advances the pattern by `amount` at once: what lies there cannot be seen.
  const auto skip = [&](int64_t amount) {
    ChargeWorkBudget(ctx_, kDashWork);
    const Stand st = advanced({entry, on, remaining}, amount);
    entry = st.entry;
    on = st.on;
    remaining = st.remaining;
  };
  // Segments are walked dash by dash only where the body and caps of a dash could be seen: a
  // dash inside one segment has no join. Where a dash turns a corner of the path its join may
  // reach further, and that dash is walked whole (see pass_invisible).
  const FixedRect& walk_box = metrics_.hairline ? metrics_.cull : metrics_.cap_cull;
  const DeviceReach device(metrics_);
  // How far a dash's body reaches across its segment and its caps along it, with two pixels
  // to spare for the coverage grid.
  const double spare = 2.0 * metrics_.device_pixel;
  const double across = double(metrics_.half_width) + spare;
  const int32_t cap = metrics_.params->line_cap;
  const double along =
      (cap == kCapRound || cap == kCapSquare ? double(metrics_.half_width) : 0.0) + spare;

  const size_t count = list.Count();
  for (size_t i = 0; i < count && !clip_covered_; ++i) {
    const StrokeSegment& s = list.At(i);
    const SegmentMeasure measure(s);
    const int64_t length = measure.Length();
    int64_t pos = 0;
    // Inside the box the pattern is walked dash by dash, unless it is too fine to show there.
    const auto walk_visible = [&](int64_t to, bool solid) {
      if (clip_covered_) {
        pos = std::max(pos, to);
        return;
      }
      if (pos < to) {
        if (solid) {
          // Solid over the stretch: one dash runs through it, and on into the next segment
          // when that is solid too, and the pattern moves on.
          if (!dash_open) {
            dash_open = true;
            dash_start = {i, pos};
          }
          skip(to - pos);
          pos = to;
        } else if (dash_open && !on) {
          // A solid stretch before this one ends where the pattern shows again.
          end_dash({i, pos});
        }
      }
      for (;;) {
        if (on && !dash_open) {
          dash_open = true;
          dash_start = {i, pos};
        }
        // On a closed subpath a dash that reaches the end goes on into the first one.
        const bool runs_on = on && first_kept && i + 1 == count && to == length &&
                             remaining == to - pos;
        if (remaining > to - pos || runs_on) {
          remaining -= to - pos;
          pos = to;
          break;
        }
        pos += remaining;
        if (on) end_dash({i, pos});
        if (clip_covered_) {
          pos = to;
          return;
        }
        next_entry();
        ChargeWorkBudget(ctx_, 1);
      }
    };

    // What lies outside the box cannot be seen: the pattern moves past it at once, and a dash
    // is cut where the segment leaves the box, beyond the reach of its caps. Only the dashes
    // that turn the corners at the segment's ends are walked, so that they keep their joins.
    const auto pass_invisible = [&](int64_t to) {
      if (clip_covered_) {
        pos = std::max(pos, to);
        return;
      }
      if (pos == 0 && on && to > 0) walk_visible(std::min(to, remaining), false);
      if (to <= pos) return;
      if (to == length) {
        const Stand at_end = advanced({entry, on, remaining}, to - pos);
        if (at_end.on) {
          const int64_t begins = to - (lengths[at_end.entry] - at_end.remaining);
          if (begins > pos) {
            if (dash_open) end_dash({i, pos});
            skip(begins - pos);
            pos = begins;
          }
          walk_visible(to, false);
          return;
        }
      }
      if (dash_open) end_dash({i, pos});
      skip(to - pos);
      pos = to;
    };

    if (!s.curve) {
      int64_t visible_from = 0;
      int64_t visible_to = length;
      VisibleStretch(walk_box, device, s, across, along, length, visible_from, visible_to);
      pass_invisible(visible_from);
      walk_visible(visible_to,
                   visible_from < visible_to &&
                       (gaps_hidden || PatternFineness(metrics_, s, period_).everywhere));
      pass_invisible(length);
      continue;
    }
    // A curve is split where it enters and leaves the box, and where the pattern stops or
    // starts showing along it; neighbouring pieces of the same kind form one stretch.
    bool any_visible = false;
    PieceKind run_kind = PieceKind::kInvisible;
    double run_end = 0;
    const auto finish_run = [&](bool last) {
      if (run_kind != PieceKind::kInvisible) {
        // Visible stretches are widened to whole raw units, invisible ones narrowed.
        const int64_t to = last ? length : std::min(length, measure.DistanceAt(run_end) + 1);
        walk_visible(std::max(pos, to), run_kind == PieceKind::kSolid);
        any_visible = true;
      } else {
        pass_invisible(last ? length : std::max<int64_t>(0, measure.DistanceAt(run_end) - 1));
      }
    };
    bool started = false;
    const auto run = [&](double, double u1, PieceKind kind) {
      if (started && kind != run_kind) finish_run(false);
      started = true;
      run_kind = kind;
      run_end = u1;
    };
    const CurveSplitter splitter{metrics_, walk_box, device, period_,
                                 ctx_,     across,   along,  gaps_hidden};
    splitter.Split(s, 0, 1, 0, run);
    finish_run(true);
    // A curve wholly outside still opens a dash at its end when the pattern is on there, as
    // an invisible line does.
    if (!any_visible) walk_visible(length, false);
  }

  if (clip_covered_) return;
  const PathPosition list_end{count - 1, SegmentLength(list.At(count - 1))};
  if (first_open) {
    // The whole closed subpath lies in its first dash: stroked as the closed path it is.
    dash_.Clear();
    for (const StrokeSegment& s : list.Segments()) dash_.Append(s);
    dash_.MarkClosed();
    wrapped_.HandleSubpath(dash_, emitter);
    dash_.Clear();
    return;
  }
  const bool last_open = dash_open && (dash_start.segment != list_end.segment ||
                                       dash_start.distance != list_end.distance ||
                                       lengths[entry] == 0);
  if (first_kept) {
    ChargeWorkBudget(ctx_, kDashWork);
    dash_.Clear();
    if (last_open) CopyRange(list, dash_start, list_end);
    CopyRange(list, {0, 0}, first_end);
    wrapped_.HandleSubpath(dash_, emitter);
    dash_.Clear();
  } else if (last_open) {
    EmitDash(list, dash_start, list_end, emitter);
  }
}

}  // namespace scryva
