#include "document/reflow/reflow_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/fixed_matrix.h"
#include "runtime/fixed_point.h"

namespace scryva {

namespace {

// 90.0: squares of smaller components, and their sum, stay within 16.16.
constexpr Fixed kReduceLimit = 0x5A0000;
// The sine of a vector pointing against the normal lies within this of -1.0.
constexpr int64_t kOppositeSine = 64;

int64_t Mul64(int64_t a, int64_t b) { return (a * b) >> 16; }

// The four corners of a box in device space: p = along d + across n, n = (-dy, dx).
struct Corners {
  int64_t x[4];
  int64_t y[4];
};

Corners BoxCorners(const DirectionBox& box) {
  Corners c{};
  const Fixed along[4] = {box.along_low, box.along_high, box.along_high, box.along_low};
  const Fixed across[4] = {box.across_low, box.across_low, box.across_high, box.across_high};
  for (int i = 0; i < 4; ++i) {
    c.x[i] = Mul64(along[i], box.dx) - Mul64(across[i], box.dy);
    c.y[i] = Mul64(along[i], box.dy) + Mul64(across[i], box.dx);
  }
  return c;
}

// Whether the corners, projected on (ux, uy), meet [low, high] with a positive length.
bool ProjectionsMeet(const Corners& c, Fixed ux, Fixed uy, int64_t low, int64_t high) {
  int64_t lo = INT64_MAX;
  int64_t hi = INT64_MIN;
  for (int i = 0; i < 4; ++i) {
    const int64_t p = Mul64(c.x[i], ux) + Mul64(c.y[i], uy);
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
  return std::max(lo, low) < std::min(hi, high);
}

// Separating axes: the two boxes' own axes are the only candidates for rectangles.
bool QuadrilateralsOverlap(const DirectionBox& a, const DirectionBox& b) {
  const Corners ca = BoxCorners(a);
  const Corners cb = BoxCorners(b);
  return ProjectionsMeet(cb, a.dx, a.dy, a.along_low, a.along_high) &&
         ProjectionsMeet(cb, FixedNegate(a.dy), a.dx, a.across_low, a.across_high) &&
         ProjectionsMeet(ca, b.dx, b.dy, b.along_low, b.along_high) &&
         ProjectionsMeet(ca, FixedNegate(b.dy), b.dx, b.across_low, b.across_high);
}

}  // namespace

Fixed ReduceVectorLength(Fixed& x, Fixed& y) {
  // Magnitudes in 64 bits: -2^31 has no 32-bit magnitude.
  while (std::llabs(int64_t{x}) >= kReduceLimit || std::llabs(int64_t{y}) >= kReduceLimit) {
    x /= 2;
    y /= 2;
  }
  return FixedSqrt(FixedMul(x, x) + FixedMul(y, y));
}

bool TextPositionEqual(const TextPosition& a, const TextPosition& b) {
  return a.at.run == b.at.run && a.at.operator_count == b.at.operator_count &&
         a.at.first_counter == b.at.first_counter &&
         a.at.second_counter == b.at.second_counter && a.at.byte == b.at.byte &&
         a.at.flag == b.at.flag;
}

DirectionBox RectangleBox(const FixedRect& rect, Fixed dx, Fixed dy) {
  const DirectionBox box = RectAsFreeBox(rect);
  DirectionBox target = box;
  target.dx = dx;
  target.dy = dy;
  const int32_t code = DirectionBox::TurnBetween(box, target);
  if (code == DirectionBox::kTurnSame || code == DirectionBox::kTurnQuarter ||
      code == DirectionBox::kTurnHalf || code == DirectionBox::kTurnThreeQuarters) {
    return DirectionBox::Turn(box, code);
  }
  return box;
}

bool DirectionBoxesOverlap(const DirectionBox& a, const DirectionBox& b) {
  if (a.IsEmpty() || b.IsEmpty()) return false;
  if ((a.IsFree() && DirectionBox::TurnBetween(a, b) == DirectionBox::kTurnOther) ||
      DirectionBox::TurnBetween(b, a) == DirectionBox::kTurnOther) {
    return QuadrilateralsOverlap(a, b);
  }
  const DirectionBox turned = DirectionBox::Turn(a, DirectionBox::TurnBetween(a, b));
  if (turned.IsEmpty()) return false;
  const DirectionBox common = DirectionBox::Intersect(turned, b);
  return !common.IsEmpty() && common.AlongExtent() > 0 && common.AcrossExtent() > 0;
}

FixedRect UnionBox(const FixedRect& a, const FixedRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
          std::max(a.y1, b.y1)};
}

FixedPoint LineOrigin(const CaptureLineState& line) {
  FixedPoint p = line.last_start;
  const FixedMatrix& m = line.glyph_matrix;
  const Fixed wx = line.vertical ? m.c : m.a;
  const Fixed wy = line.vertical ? m.d : m.b;
  const int64_t ex = int64_t{line.last_end.x} - line.last_start.x;
  const int64_t ey = int64_t{line.last_end.y} - line.last_start.y;
  if (Mul64(ex, wx) + Mul64(ey, wy) != 0) return p;
  // No length along the writing direction: the glyph box begins a glyph height back.
  const bool rising = line.last_end.y > line.last_start.y;
  const FixedPoint& v = rising ? line.ascent : line.descent;
  const int64_t larger = std::max(std::llabs(int64_t{v.x}), std::llabs(int64_t{v.y}));
  p.x = SaturateToFixed(int64_t{p.x} - larger);
  if (!rising) p.y = line.last_end.y;
  return p;
}

LineAscentDescent LineExtents(const CaptureLineState& line) {
  const DirectionBox& full = line.full_box;
  const FixedPoint p = LineOrigin(line);
  const int64_t s = Mul64(full.dx, p.y) - Mul64(full.dy, p.x);
  Fixed ax = line.ascent.x;
  Fixed ay = line.ascent.y;
  const Fixed length_a = ReduceVectorLength(ax, ay);
  Fixed dx = full.dx;
  Fixed dy = full.dy;
  const Fixed length_d = ReduceVectorLength(dx, dy);
  const int64_t cross = Mul64(dx, ay) - Mul64(dy, ax);
  const int64_t lengths = Mul64(length_d, length_a);
  const int64_t sine = lengths == 0 ? 0 : (cross << 16) / lengths;
  const int64_t above = std::llabs(int64_t{full.across_high} - s);
  const int64_t below = std::llabs(s - full.across_low);
  if (std::llabs(sine + kFixedOne) >= kOppositeSine) return {SaturateToFixed(above), SaturateToFixed(below)};
  return {SaturateToFixed(below), SaturateToFixed(above)};
}

}  // namespace scryva
