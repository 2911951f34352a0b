#include "raster/stroke_segments.h"

#include <cmath>
#include <cstdlib>

#include "runtime/arena.h"
#include "raster/cubic_monotone.h"

namespace scryva {

namespace {

constexpr int kMaxFlattenDepth = 6;

// The overflow-free midpoint.
Fixed Mid(Fixed a, Fixed b) { return static_cast<Fixed>((int64_t{a} + b) >> 1); }
FixedPoint Mid(const FixedPoint& a, const FixedPoint& b) { return {Mid(a.x, b.x), Mid(a.y, b.y)}; }

// The distance of p from the line through a and b, times the length of a-b, in raw units
// squared; exact in doubles for 32-bit coordinates to well within the tolerance.
double CrossFromChord(const FixedPoint& a, const FixedPoint& b, const FixedPoint& p) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  return std::abs(dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x));
}

}  // namespace

bool CubicCullTest(const FixedRect& box, const FixedPoint& p0, const FixedPoint& p1,
                   const FixedPoint& p2, const FixedPoint& p3) {
  const FixedPoint* points[4] = {&p0, &p1, &p2, &p3};
  const auto all = [&](auto beyond) {
    for (const FixedPoint* p : points) {
      if (!beyond(*p)) return false;
    }
    return true;
  };
  return all([&](const FixedPoint& p) { return p.x < box.x0; }) ||
         all([&](const FixedPoint& p) { return p.x > box.x1; }) ||
         all([&](const FixedPoint& p) { return p.y < box.y0; }) ||
         all([&](const FixedPoint& p) { return p.y > box.y1; });
}

SegmentList::SegmentList(Arena& arena, const StrokeMetrics& metrics)
    : metrics_(metrics), segments_(arena, 10) {}

void SegmentList::Clear() {
  segments_.Clear();
  closed_ = false;
}

void SegmentList::Append(const StrokeSegment& segment) { segments_.PushBack(segment); }

void SegmentList::Connect(const FixedPoint& p) {
  if (!IsEmpty() && segments_.Back().p1 != p) segments_.PushBack({segments_.Back().p1, p, 0});
}

void SegmentList::AddLine(const FixedPoint& a, const FixedPoint& b) {
  if (!metrics_.Dashed() && LineCullTest(metrics_.cull, a, b)) return;
  Connect(a);
  segments_.PushBack({a, b, kVertexAtStart | kVertexAtEnd});
}

void SegmentList::AddCurve(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                           const FixedPoint& p3) {
  if (p0 == p1 && p2 == p3) {
    AddLine(p0, p3);
    return;
  }
  if (metrics_.flatten_tolerance != 0) {
    AddFlattenedCurve(p0, p1, p2, p3);
    return;
  }
  if (!metrics_.Dashed() && CubicCullTest(metrics_.cull, p0, p1, p2, p3)) return;
  Connect(p0);
  // Pieces that run one way in x and y, offset later by fitted cubics; only the curve's own
  // ends are corners of the path.
  const MonotonePieces split = SplitCubicMonotone(p0, p1, p2, p3);
  for (int i = 0; i < split.count; ++i) {
    const CubicPoints& c = split.pieces[i];
    uint8_t flags = 0;
    if (i == 0) flags |= kVertexAtStart;
    if (i == split.count - 1) flags |= kVertexAtEnd;
    StrokeSegment segment{c[0], c[3], flags, true, true, c[1], c[2]};
    segments_.PushBack(segment);
  }
}

void SegmentList::AddFlattenedCurve(const FixedPoint& p0, const FixedPoint& p1,
                                    const FixedPoint& p2, const FixedPoint& p3) {
  FlattenCurve(p0, p1, p2, p3, kVertexAtStart | kVertexAtEnd, 0);
}

void SegmentList::FlattenCurve(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                               const FixedPoint& p3, uint8_t flags, int depth) {
  if (!metrics_.Dashed() && CubicCullTest(metrics_.cull, p0, p1, p2, p3)) return;
  Connect(p0);
  const double tolerance = metrics_.flatten_tolerance;
  const double manhattan = std::abs(double(p3.x) - p0.x) + std::abs(double(p3.y) - p0.y);
  bool split = false;
  if (depth < kMaxFlattenDepth) {
    const double chord = std::hypot(double(p3.x) - p0.x, double(p3.y) - p0.y);
    if (manhattan > tolerance / 4) {
      split = CrossFromChord(p0, p3, p1) > tolerance * chord ||
              CrossFromChord(p0, p3, p2) > tolerance * chord;
    } else {
      // A short chord whose control points stray (a loop or cusp folded onto itself).
      const double reach = std::max(std::abs(double(p1.x) - p0.x) + std::abs(double(p1.y) - p0.y),
                                    std::abs(double(p2.x) - p0.x) + std::abs(double(p2.y) - p0.y));
      split = reach > tolerance;
    }
  }
  if (!split) {
    segments_.PushBack({p0, p3, flags, true});
    return;
  }
  const FixedPoint a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3);
  const FixedPoint ab = Mid(a, b), bc = Mid(b, c), m = Mid(ab, bc);
  FlattenCurve(p0, a, ab, m, flags & kVertexAtStart, depth + 1);
  FlattenCurve(m, bc, c, p3, flags & kVertexAtEnd, depth + 1);
}

void SegmentList::Close(const FixedPoint& current, const FixedPoint& start) {
  if (!metrics_.Dashed() && LineCullTest(metrics_.cull, current, start)) return;
  closed_ = true;
  if (!IsEmpty() && PointsWithinTolerance(current, start, kFixedOne)) {
    segments_.Back().p1 = start;
    return;
  }
  AddLine(current, start);
}

}  // namespace scryva
