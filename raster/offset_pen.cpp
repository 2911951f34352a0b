#include "raster/offset_pen.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace scryva {

namespace {

using Vec = OffsetPen::Vec;

// The fit may miss the true offset by this much beyond the quarter pixel (16/65536 unit).
constexpr double kFitSlack = 16;
// The sampled interior parameters, at u = i / 7.
constexpr int kSamples = 6;
// A fitted cubic may run back against its end tangents by this fraction of its speed: less
// than rounding shows, and a quarter-turn fit touches zero there.
constexpr double kBackwardAllowance = 1e-3;
// A derivative shorter than this fraction of the control polygon is taken for zero: a cusp.
constexpr double kVanishingDerivative = 1e-9;
// Where a control point is pulled back between the ends, it goes this fraction of their
// spread further in.
constexpr double kPullMargin = 1e-3;

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Manhattan(Vec a) { return std::abs(a.x) + std::abs(a.y); }
double Norm(Vec a) { return std::hypot(a.x, a.y); }

Fixed Saturate(double v) {
  if (!(v == v)) return 0;
  return static_cast<Fixed>(std::clamp(std::nearbyint(v), -double(kFixedMax), double(kFixedMax)));
}
FixedPoint ToFixed(Vec v) { return {Saturate(v.x), Saturate(v.y)}; }
Vec ToVec(const FixedPoint& p) { return {double(p.x), double(p.y)}; }

Vec Bezier(const Vec q[4], double t) {
  if (t == 0) return q[0];
  if (t == 1) return q[3];
  const double m = 1 - t;
  const double b0 = m * m * m, b1 = 3 * m * m * t, b2 = 3 * m * t * t, b3 = t * t * t;
  return {b0 * q[0].x + b1 * q[1].x + b2 * q[2].x + b3 * q[3].x,
          b0 * q[0].y + b1 * q[1].y + b2 * q[2].y + b3 * q[3].y};
}

// The least-squares weights that give the inner control points of the cubic with fixed ends
// closest to the six samples at u = i / 7: c1 = sum w[i] r_i and c2 = sum w[5 - i] r_i, where
// r_i is a sample less the ends' share of it.
const std::array<double, kSamples>& FitWeights() {
  static const std::array<double, kSamples> weights = [] {
    double b1[kSamples], b2[kSamples], s11 = 0, s12 = 0, s22 = 0;
    for (int i = 0; i < kSamples; ++i) {
      const double u = (i + 1) / 7.0, m = 1 - u;
      b1[i] = 3 * u * m * m;
      b2[i] = 3 * u * u * m;
      s11 += b1[i] * b1[i];
      s12 += b1[i] * b2[i];
      s22 += b2[i] * b2[i];
    }
    const double det = s11 * s22 - s12 * s12;
    std::array<double, kSamples> w{};
    for (int i = 0; i < kSamples; ++i) w[i] = (s22 * b1[i] - s12 * b2[i]) / det;
    return w;
  }();
  return weights;
}

// The lowest speed along `dir` (a unit vector) of the cubic s, c1, c2, e over [0, 1] (a third
// of its derivative projected on dir).
double LowestSpeedAlong(Vec s, Vec c1, Vec c2, Vec e, Vec dir) {
  const double a = Dot(c1 - s, dir), b = Dot(c2 - c1, dir), c = Dot(e - c2, dir);
  double lowest = std::min(a, c);
  const double curvature = a - 2 * b + c;
  if (curvature > 0) {
    const double u = (a - b) / curvature;
    if (u > 0 && u < 1) lowest = std::min(lowest, a - (a - b) * (a - b) / curvature);
  }
  return lowest;
}

bool KeepsDirection(Vec s, Vec c1, Vec c2, Vec e, Vec dir) {
  const double speed = Manhattan(c1 - s) + Manhattan(c2 - c1) + Manhattan(e - c2);
  return LowestSpeedAlong(s, c1, c2, e, dir) >= -kBackwardAllowance * speed;
}

// Moves c along dir until its projection lies between those of s and e.
Vec PullIntoRange(Vec c, Vec s, Vec e, Vec dir) {
  const double ps = Dot(s, dir), pe = Dot(e, dir), pc = Dot(c, dir);
  const double lo = std::min(ps, pe), hi = std::max(ps, pe);
  const double margin = (hi - lo) * kPullMargin;
  if (pc < lo) return c + (lo - pc + margin) * dir;
  if (pc > hi) return c - (pc - hi + margin) * dir;
  return c;
}

}  // namespace

bool ScaleToLength(const FixedPoint& d, Fixed h, double threshold, FixedPoint& out) {
  const double length = std::hypot(double(d.x), double(d.y));
  if (length <= threshold || length == 0) return false;
  if (d.y == 0) {
    out = {d.x > 0 ? h : -h, 0};
  } else if (d.x == 0) {
    out = {0, d.y > 0 ? h : -h};
  } else {
    out = {SaturateToFixed(std::llround(d.x * (h / length))),
           SaturateToFixed(std::llround(d.y * (h / length)))};
  }
  return true;
}

OffsetPen::OffsetPen(const StrokeMetrics& metrics, const StrokeSegment& segment, bool forward)
    : metrics_(metrics), segment_(segment), forward_(forward) {
  const FixedPoint points[4] = {segment.p0, segment.c1, segment.c2, segment.p1};
  for (int i = 0; i < 4; ++i) q_[i] = ToVec(points[forward ? i : 3 - i]);
  h_ = metrics.half_width;
  tolerance_ = metrics.quarter_pixel + kFitSlack;
  // A direction shorter than this (in raw units) is noise next to the quarter pixel.
  threshold_ = double(2 * ((int64_t{metrics.half_width} * 4) >> 16)) * 65536.0 /
               std::max<Fixed>(metrics.quarter_pixel, 1);
}

bool OffsetPen::NextPiece(OffsetPiece& piece) {
  if (done_ || count_ >= kMaxOffsetPieces) return false;
  ++count_;
  piece = {};
  const bool at_p0 = (segment_.vertex_flags & kVertexAtStart) != 0;
  const bool at_p1 = (segment_.vertex_flags & kVertexAtEnd) != 0;
  const bool at_start = forward_ ? at_p0 : at_p1;
  const bool at_end = forward_ ? at_p1 : at_p0;
  if (!segment_.curve) {
    LinePiece(piece);
    piece.start_vertex = at_start;
    piece.end_vertex = at_end;
    done_ = true;
    return true;
  }
  const Fixed t0 = current_;
  CurvePiece(piece);
  piece.start_vertex = at_start && t0 == 0;
  piece.end_vertex = at_end && current_ == kFixedOne;
  done_ = current_ >= kFixedOne;
  return true;
}

void OffsetPen::LinePiece(OffsetPiece& piece) const {
  piece.start = forward_ ? segment_.p0 : segment_.p1;
  piece.end = forward_ ? segment_.p1 : segment_.p0;
  const FixedPoint d{SaturateToFixed(int64_t{piece.end.x} - piece.start.x),
                     SaturateToFixed(int64_t{piece.end.y} - piece.start.y)};
  FixedPoint unit;
  if (!ScaleToLength(d, metrics_.half_width, threshold_, unit)) return;
  const FixedPoint n{FixedNegate(unit.y), unit.x};
  piece.offset_start = {SaturateToFixed(int64_t{piece.start.x} + n.x),
                        SaturateToFixed(int64_t{piece.start.y} + n.y)};
  piece.offset_end = {SaturateToFixed(int64_t{piece.end.x} + n.x),
                      SaturateToFixed(int64_t{piece.end.y} + n.y)};
  piece.valid = true;
}

Vec OffsetPen::Point(double t) const { return Bezier(q_, t); }

bool OffsetPen::Tangent(double t, double ta, double tb, Vec& out) const {
  const double m = 1 - t;
  const Vec d1 = q_[1] - q_[0], d2 = q_[2] - q_[1], d3 = q_[3] - q_[2];
  const Vec d = 3 * (m * m) * d1 + (6 * m * t) * d2 + 3 * (t * t) * d3;
  // In doubles the derivative keeps its direction however short it is against the pixel
  // (a curve far smaller than the width): only one that vanishes against the curve's own
  // size is no direction.
  const double size = Manhattan(d1) + Manhattan(d2) + Manhattan(d3);
  if (Manhattan(d) > kVanishingDerivative * size) {
    out = (1 / Norm(d)) * d;
    return true;
  }
  // The curve (nearly) stops here: it leaves along its second derivative, or its third where
  // that vanishes too, turned to run along the chord; the chord itself when neither does.
  Vec chord = Point(tb) - Point(ta);
  if (Manhattan(chord) == 0) chord = q_[3] - q_[0];
  if (Manhattan(chord) == 0) return false;
  const Vec k3 = q_[3] - 3 * q_[2] + 3 * q_[1] - q_[0];
  const Vec k2 = 3 * q_[2] - 6 * q_[1] + 3 * q_[0];
  Vec bend = (6 * t) * k3 + 2 * k2;
  if (Manhattan(bend) <= 1) bend = 6 * k3;
  Vec dir = chord;
  if (Manhattan(bend) > 1) {
    const double along = Dot(bend, chord), across = Cross(bend, chord);
    if (2 * std::abs(along) >= std::abs(across)) dir = along < 0 ? -1 * bend : bend;
  }
  out = (1 / Norm(dir)) * dir;
  return true;
}

Vec OffsetPen::OffsetDirection(double t, Vec tangent, Vec chord) const {
  // The offset moves at |P'| (1 - h k) along the tangent, k the curvature (positive turning
  // left, toward the offset): backward where the curve bends tighter than the half width.
  const double m = 1 - t;
  const Vec d1 = q_[1] - q_[0], d2 = q_[2] - q_[1], d3 = q_[3] - q_[2];
  const Vec velocity = 3 * (m * m) * d1 + (6 * m * t) * d2 + 3 * (t * t) * d3;
  const Vec acceleration = 6 * m * (d2 - d1) + (6 * t) * (d3 - d2);
  const double speed = Norm(velocity);
  const double factor = speed * speed * speed - h_ * Cross(velocity, acceleration);
  const double scale = speed * speed * speed + h_ * std::abs(Cross(velocity, acceleration));
  if (std::abs(factor) > 1e-9 * scale) return factor > 0 ? tangent : -1 * tangent;
  // At a cusp of the offset its chord tells the way.
  const double length = Norm(chord);
  return length > 0 ? (1 / length) * chord : tangent;
}

bool OffsetPen::Offset(double t, double ta, double tb, Vec& point, Vec& normal) const {
  Vec dir;
  if (!Tangent(t, ta, tb, dir)) return false;
  point = Point(t);
  normal = {-dir.y * h_, dir.x * h_};
  return true;
}

void OffsetPen::CurvePiece(OffsetPiece& piece) {
  const Fixed t0 = current_;
  Fixed t1 = kFixedOne;
  if (metrics_.half_width <= 0) {
    // No width to offset by: the curve itself.
    piece.start = piece.offset_start = ToFixed(q_[0]);
    piece.end = piece.offset_end = ToFixed(q_[3]);
    piece.c1 = ToFixed(q_[1]);
    piece.c2 = ToFixed(q_[2]);
    piece.curve = piece.valid = true;
    current_ = kFixedOne;
    return;
  }
  while (!Fit(t0, t1, piece)) {
    if (t1 - t0 < kSmallestFitRange) {
      piece.valid = false;
      piece.start = ToFixed(Point(double(t0) / kFixedOne));
      piece.end = ToFixed(Point(double(t1) / kFixedOne));
      break;
    }
    t1 = t0 + (t1 - t0) / 2;
  }
  current_ = t1;
}

bool OffsetPen::Fit(Fixed t0, Fixed t1, OffsetPiece& piece) const {
  const double ta = double(t0) / kFixedOne, tb = double(t1) / kFixedOne;
  Vec p0, o0, p1, o1;
  if (!Offset(ta, ta, tb, p0, o0) || !Offset(tb, ta, tb, p1, o1)) return false;
  const Vec s = p0 + o0, e = p1 + o1;
  piece.start = ToFixed(p0);
  piece.end = ToFixed(p1);
  piece.offset_start = ToFixed(s);
  piece.offset_end = ToFixed(e);
  piece.curve = true;
  piece.valid = true;
  // Out of sight or too short to bend visibly: straight.
  if (LineCullTest(metrics_.cull, piece.start, piece.end) || Manhattan(e - s) < tolerance_) {
    piece.c1 = piece.offset_start;
    piece.c2 = piece.offset_end;
    return true;
  }
  Vec samples[kSamples];
  Vec c1{}, c2{};
  const std::array<double, kSamples>& w = FitWeights();
  for (int i = 0; i < kSamples; ++i) {
    const double u = (i + 1) / 7.0, m = 1 - u;
    Vec p, o;
    if (!Offset(ta + (tb - ta) * u, ta, tb, p, o)) return false;
    samples[i] = p + o;
    const Vec r = samples[i] - (m * m * m) * s - (u * u * u) * e;
    c1 = c1 + w[i] * r;
    c2 = c2 + w[kSamples - 1 - i] * r;
  }
  // A fit that runs back against the true offset's direction at either end draws a loop the
  // offset has not: pull its control points between the ends once, else give up.
  const Vec start_dir = OffsetDirection(ta, {o0.y / h_, -o0.x / h_}, e - s);
  const Vec end_dir = OffsetDirection(tb, {o1.y / h_, -o1.x / h_}, e - s);
  if (!KeepsDirection(s, c1, c2, e, start_dir) || !KeepsDirection(s, c1, c2, e, end_dir)) {
    c1 = PullIntoRange(c1, s, e, start_dir);
    c2 = PullIntoRange(c2, s, e, end_dir);
    if (!KeepsDirection(s, c1, c2, e, start_dir) || !KeepsDirection(s, c1, c2, e, end_dir)) {
      return false;
    }
  }
  const Vec fitted[4] = {s, c1, c2, e};
  for (int i = 0; i < kSamples; ++i) {
    if (Manhattan(Bezier(fitted, (i + 1) / 7.0) - samples[i]) > tolerance_) return false;
  }
  piece.c1 = ToFixed(c1);
  piece.c2 = ToFixed(c2);
  return true;
}

}  // namespace scryva
