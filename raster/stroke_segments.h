#pragma once
// The segments of one subpath as the stroker walks them, in user units: lines, and either the
// chords of curves flattened to the stroke's tolerance or (tolerance 0) the curves' pieces
// between the points where x or y turn, each knowing whether its ends are corners of the path
// as drawn, where joins take the path's line-join style.

#include <cstdint>

#include "runtime/chunked_sequence.h"
#include "runtime/fixed_point.h"
#include "raster/stroke_metrics.h"

namespace scryva {

class Arena;

inline constexpr uint8_t kVertexAtStart = 1;
inline constexpr uint8_t kVertexAtEnd = 2;

// A line from p0 to p1, or when `curve` is set the cubic p0, c1, c2, p1. A piece of a longer
// segment (a dash) is a segment of its own with its own control points.
struct StrokeSegment {
  FixedPoint p0;
  FixedPoint p1;
  uint8_t vertex_flags = 0;
  bool from_curve = false;  // a chord or a piece of a curve of the path
  bool curve = false;
  FixedPoint c1{};
  FixedPoint c2{};

  bool IsDegenerate() const { return p0 == p1 && (!curve || (c1 == p0 && c2 == p0)); }
};

class SegmentList {
 public:
  SegmentList(Arena& arena, const StrokeMetrics& metrics);

  // Nothing for a solid stroke whose segment cannot reach the visible box.
  void AddLine(const FixedPoint& a, const FixedPoint& b);
  // The curve as chords within the flattening tolerance, at most 64 of them; with tolerance 0,
  // as its pieces between the points where x or y turn, curve segments of their own.
  void AddCurve(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                const FixedPoint& p3);
  // Closes the subpath: the end snaps onto the start when it is within 4/65536, else a
  // closing line is added. A solid stroke whose closing line is culled stays open.
  void Close(const FixedPoint& current, const FixedPoint& start);
  // Appends a segment as it is (dash pieces).
  void Append(const StrokeSegment& segment);
  void MarkClosed() { closed_ = true; }
  void Clear();

  size_t Count() const { return segments_.Count(); }
  bool IsEmpty() const { return segments_.IsEmpty(); }
  bool Closed() const { return closed_; }
  const StrokeSegment& At(size_t i) const { return const_cast<SegmentList*>(this)->segments_.At(i); }
  StrokeSegment& At(size_t i) { return segments_.At(i); }
  ChunkedSequence<StrokeSegment>& Segments() { return segments_; }
  const ChunkedSequence<StrokeSegment>& Segments() const { return segments_; }
  const StrokeMetrics& Metrics() const { return metrics_; }

 private:
  // A connecting line (never a vertex) from the last segment's end when it is not at p.
  void Connect(const FixedPoint& p);
  void AddFlattenedCurve(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                         const FixedPoint& p3);
  void FlattenCurve(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                    const FixedPoint& p3, uint8_t flags, int depth);

  const StrokeMetrics& metrics_;
  ChunkedSequence<StrokeSegment> segments_;
  bool closed_ = false;
};

// Whether all four points (and so the curve) lie beyond one and the same side of the box.
bool CubicCullTest(const FixedRect& box, const FixedPoint& p0, const FixedPoint& p1,
                   const FixedPoint& p2, const FixedPoint& p3);

}  // namespace scryva
