#pragma once
// Paths as the rasteriser holds them: six-byte points at 1/128 unit, the segment kind riding
// in the two lowest stored bits.

#include <cstddef>
#include <cstdint>

#include "runtime/chunked_sequence.h"
#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_point.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class Arena;
class EngineContext;

enum PathPointKind : int32_t {
  kPointMove = 0,   // starts a subpath
  kPointLine = 1,   // straight segment from the current point
  kPointCurve = 2,  // one of the three points of a cubic: control 1, control 2, end
  kPointClose = 3,  // closes the subpath; stored at (0, 0), its coordinates mean nothing
};

// Little-endian, no padding: the integer parts of x and y, then bits 8 to 15 of each, whose
// bit 0 holds a kind bit (x: kind bit 0, y: kind bit 1).
struct PackedPathPoint {
  int16_t x_int = 0;
  int16_t y_int = 0;
  uint8_t x_frac = 0;
  uint8_t y_frac = 0;
};
static_assert(sizeof(PackedPathPoint) == 6);

// Coordinates truncated toward minus infinity to a multiple of 0x200; values below
// -0x7FFFFE00 are stored as -0x7FFFFE00, so 0x80000000 never appears.
PackedPathPoint PackPathPoint(Fixed x, Fixed y, PathPointKind kind);
Fixed PackedPointX(const PackedPathPoint& point);
Fixed PackedPointY(const PackedPathPoint& point);
PathPointKind PackedPointKind(const PackedPathPoint& point);
inline FixedPoint UnpackPathPoint(const PackedPathPoint& point) {
  return {PackedPointX(point), PackedPointY(point)};
}
// The stroke driver's reading: each coordinate divided by `scale` unless it is 1.0.
FixedPoint UnpackPathPointScaled(const PackedPathPoint& point, Fixed scale);
inline bool IsMovePoint(const PackedPathPoint& point) {
  return (point.x_frac & 1) == 0 && (point.y_frac & 1) == 0;
}

// A path: its points in a chunked sequence on an arena or the accounted heap, and two
// subpath position words that the path's builder keeps (-1 when none).
class PackedPath {
 public:
  using Iterator = ChunkedSequence<PackedPathPoint>::ConstIterator;

  PackedPath(Arena& arena, size_t points_per_block);
  PackedPath(EngineContext& ctx, size_t points_per_block);

  PackedPathPoint& AppendPoint(const PackedPathPoint& point) { return points_.PushBack(point); }
  void AppendPoint(Fixed x, Fixed y, PathPointKind kind) {
    points_.PushBack(PackPathPoint(x, y, kind));
  }
  void MoveTo(Fixed x, Fixed y) { AppendPoint(x, y, kPointMove); }
  void LineTo(Fixed x, Fixed y) { AppendPoint(x, y, kPointLine); }
  // Three curve points: control 1, control 2, end.
  void AppendCurve(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3);
  void ClosePath() { AppendPoint(0, 0, kPointClose); }
  // Erases every point; both position words become -1.
  void Clear();

  Iterator begin() const { return points_.begin(); }
  Iterator end() const { return points_.end(); }
  size_t Count() const { return points_.Count(); }
  bool IsEmpty() const { return points_.IsEmpty(); }
  ChunkedSequence<PackedPathPoint>& Points() { return points_; }

  int32_t subpath_start = -1;
  int32_t subpath_current = -1;

 private:
  ChunkedSequence<PackedPathPoint> points_;
};

// The bounds of every point but close points; {kFixedMax, kFixedMax, kFixedMin, kFixedMin}
// (empty) when there is none.
FixedRect PackedPathBounds(PackedPath::Iterator begin, PackedPath::Iterator end);

// Whether no subpath of the run encloses any area: the points of each (the control points of
// its curves too) lie on one straight line. Such a path fills nothing under any matrix.
bool PathEnclosesNothing(PackedPath::Iterator begin, PackedPath::Iterator end);

// Whether the run is one axis-aligned rectangle under an axis-aligned (or axis-swapping)
// matrix; `out` then receives its device rectangle rounded outward (true only when that is
// not empty).
bool PathAsDeviceRect(const FixedMatrix& m, PackedPath::Iterator begin, PackedPath::Iterator end,
                      IntRect& out);

// Move to start + lower, lines to end + lower, end + upper, start + upper, close; nothing
// when start equals end.
void AppendQuadOutline(PackedPath& path, const FixedPoint& start, const FixedPoint& end,
                       const FixedPoint& lower, const FixedPoint& upper);

}  // namespace scryva
