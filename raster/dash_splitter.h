#pragma once
// Cuts subpaths into dashes by arc length and hands each visible dash to another handler (the
// stroker, or the hairline replayer for dashed hairlines).

#include <cstdint>
#include <optional>

#include "raster/curve_arc.h"
#include "raster/stroke_segments.h"
#include "raster/subpath_handler.h"

namespace scryva {

class Arena;
class EngineContext;

// Where a dash starts or ends: a segment and the distance along it, in raw 16.16 units.
struct PathPosition {
  size_t segment = 0;
  int64_t distance = 0;
};

// Distances along one segment, in raw 16.16 units: exact along a line, by the arc length of
// `CubicArc` along a curve.
class SegmentMeasure {
 public:
  explicit SegmentMeasure(const StrokeSegment& segment);

  // Rounded to a raw unit.
  int64_t Length() const { return length_; }
  // The parameter at a distance, and the distance (rounded) at a parameter.
  double ParameterAt(int64_t distance) const;
  int64_t DistanceAt(double u) const;
  // The point at a distance: on the line (exact along the axes) or on the curve.
  FixedPoint PointAt(int64_t distance) const;
  // The part between two distances as a segment of its own: a line between its points, or the
  // sub-curve with its own control points. Ends inside the segment are no vertices.
  StrokeSegment Part(int64_t from, int64_t to) const;

 private:
  const StrokeSegment& segment_;
  std::optional<CubicArc> arc_;
  int64_t length_ = 0;
};

int64_t SegmentLength(const StrokeSegment& segment);
FixedPoint PointAlong(const StrokeSegment& segment, int64_t distance);

// Whether gaps of at most `threshold` in the pattern would be swallowed by the caps and the
// coverage grid: with an even count only the gaps are examined, with an odd count every entry
// (each is a gap on its second round).
bool DashGapsInvisible(const SmallIntArray<8>& lengths, Fixed threshold);

class DashSplitter final : public SubpathHandler {
 public:
  DashSplitter(EngineContext& ctx, Arena& arena, const StrokeMetrics& metrics,
               SubpathHandler& wrapped);

  void HandleSubpath(SegmentList& list, OutlineEmitter& emitter) override;

  // True when the pattern cannot show: a negative entry, or a period below a quarter device
  // pixel. Such a stroke is drawn solid.
  bool Solid() const { return solid_; }
  int64_t Period() const { return period_; }

  // The device clip, a pixel larger, in the stroke's raw units: its corners, and the longest a
  // device pixel can be there. Unknown where the matrix has no inverse.
  struct UserClip {
    bool known = false;
    double x[4] = {}, y[4] = {};
    double pixel = 0;
  };

 private:
  // Appends the part of `list` between the positions to dash_.
  void CopyRange(const SegmentList& list, const PathPosition& from, const PathPosition& to);
  void EmitDash(const SegmentList& list, const PathPosition& from, const PathPosition& to,
                OutlineEmitter& emitter);

  EngineContext& ctx_;
  const StrokeMetrics& metrics_;
  SubpathHandler& wrapped_;
  // The measure of a segment of the subpath being cut, kept from one dash to the next: each
  // dash of a curve would otherwise measure the whole curve again.
  const SegmentMeasure& MeasureOf(const StrokeSegment& segment);

  SegmentList dash_;
  std::optional<SegmentMeasure> measure_;
  const StrokeSegment* measured_ = nullptr;
  // Once one dash holds the whole clip the coverage is full there, whatever the others add:
  // the rest of the stroke is passed over.
  bool DashHoldsClip(const SegmentList& dash) const;
  UserClip clip_;
  bool clip_covered_ = false;
  bool solid_ = false;
  int64_t period_ = 0;
  Fixed threshold_ = 0;
  Fixed threshold_after_curve_ = 0;
};

}  // namespace scryva
