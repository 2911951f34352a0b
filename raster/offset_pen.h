#pragma once
// The offset of one stroke segment by the half width to the left of its direction in a pass:
// a line exactly, a curve as cubics fitted to samples of its true offset, each within a quarter
// device pixel of it, on as many parts of the curve's parameter range as that needs.

#include <cstdint>

#include "runtime/fixed_point.h"
#include "raster/stroke_metrics.h"
#include "raster/stroke_segments.h"

namespace scryva {

// A piece of the offset; curve pieces are the cubic offset_start, c1, c2, offset_end.
struct OffsetPiece {
  FixedPoint start;         // on the centre line
  FixedPoint end;
  FixedPoint offset_start;  // start + the normal there
  FixedPoint offset_end;
  FixedPoint c1{};
  FixedPoint c2{};
  bool curve = false;
  // False when the piece has no offset (no direction, or no fit down to the smallest range):
  // it is left out and the next join bridges the gap.
  bool valid = false;
  bool start_vertex = false;
  bool end_vertex = false;
};

// d scaled to length h, exact along the axes; false when d is not longer than `threshold`
// (raw units), too short to have a direction.
bool ScaleToLength(const FixedPoint& d, Fixed h, double threshold, FixedPoint& out);

// At most this many pieces of one segment, however badly the fits go.
inline constexpr int32_t kMaxOffsetPieces = 16384;
// A part of a curve's parameter range shorter than this (in 1/65536) that still cannot be
// fitted is left out.
inline constexpr Fixed kSmallestFitRange = 256;

class OffsetPen {
 public:
  // The segment travelled from p0 to p1 when `forward`, else back from p1 to p0.
  OffsetPen(const StrokeMetrics& metrics, const StrokeSegment& segment, bool forward);

  // The next piece in travel order; false once the segment has none left.
  bool NextPiece(OffsetPiece& piece);

  // A point or vector of the fit, which is computed in doubles in raw 16.16 units: no product
  // of coordinates anywhere in the 16.16 range can overflow.
  struct Vec {
    double x = 0;
    double y = 0;
  };

 private:
  void LinePiece(OffsetPiece& piece) const;
  void CurvePiece(OffsetPiece& piece);
  Vec Point(double t) const;
  // The unit direction of travel at t; over [ta, tb] its chord stands in where the curve
  // stops (a cusp or a control point on an end).
  bool Tangent(double t, double ta, double tb, Vec& out) const;
  // The unit direction in which the true offset moves at t: along the tangent, or against
  // it where the curve bends tighter than the half width.
  Vec OffsetDirection(double t, Vec tangent, Vec chord) const;
  bool Offset(double t, double ta, double tb, Vec& point, Vec& normal) const;
  // The cubic fitted to the offset over [t0, t1] (16.16 parameters) into the piece; false when
  // it misses the samples by more than the tolerance.
  bool Fit(Fixed t0, Fixed t1, OffsetPiece& piece) const;

  const StrokeMetrics& metrics_;
  const StrokeSegment& segment_;
  bool forward_;
  Vec q_[4];  // the curve's points in travel order
  double h_;
  double tolerance_;
  double threshold_;
  Fixed current_ = 0;
  int32_t count_ = 0;
  bool done_ = false;
};

}  // namespace scryva
