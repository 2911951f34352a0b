#pragma once
// Paths as the rasteriser holds them: six-byte points at 1/128 unit, the segment kind riding
// in the two lowest stored bits.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

namespace packed_path_detail {
inline constexpr Fixed kLowestPacked = -0x7FFFFE00;
// The 16.16 value that a point stores for v, with `kind_bit` in bit 8.
inline uint32_t PackedBits(Fixed v, uint32_t kind_bit) {
  const Fixed kept = v < kLowestPacked ? kLowestPacked : (v & ~0x1FF);
  return static_cast<uint32_t>(kept) | kind_bit;
}
}  // namespace packed_path_detail

// The six bytes of a point in the low bits of one value, little-endian as stored:
// coordinates truncated toward minus infinity to a multiple of 0x200; values below
// -0x7FFFFE00 are stored as -0x7FFFFE00, so 0x80000000 never appears.
//
// Inline, and kept in a register up to its store: every path point of every page passes
// here, and a point built field by field in a temporary, then copied as a whole, stalls the
// store buffer on each copy (its wide read cannot be served by the narrow writes), which
// made packing cost more than parsing the coordinates.
inline uint64_t PackedPointBits(Fixed x, Fixed y, PathPointKind kind) {
  static_assert(std::endian::native == std::endian::little);
  const uint32_t k = static_cast<uint32_t>(kind);
  const uint32_t px = packed_path_detail::PackedBits(x, (k & 1) << 8);
  const uint32_t py = packed_path_detail::PackedBits(y, (k & 2) << 7);
  return uint64_t{px >> 16} | uint64_t{py >> 16} << 16 | uint64_t{(px >> 8) & 0xFF} << 32 |
         uint64_t{(py >> 8) & 0xFF} << 40;
}
inline void StorePackedPoint(PackedPathPoint& to, uint64_t bits) {
  std::memcpy(static_cast<void*>(&to), &bits, sizeof to);
}
inline PackedPathPoint PackPathPoint(Fixed x, Fixed y, PathPointKind kind) {
  PackedPathPoint point;
  StorePackedPoint(point, PackedPointBits(x, y, kind));
  return point;
}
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
    StorePackedPoint(points_.EmplaceBack(), PackedPointBits(x, y, kind));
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
