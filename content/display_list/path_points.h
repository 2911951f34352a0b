#pragma once
// TEMPORARY stand-in until the rasteriser's packed paths are merged.

#include <cstdint>

#include "runtime/chunked_sequence.h"
#include "runtime/fixed.h"

namespace scryva {

struct PackedPathPoint {
  int16_t x_int = 0;
  int16_t y_int = 0;
  uint8_t x_frac = 0;
  uint8_t y_frac = 0;
};
enum PathPointKind : int { kPointMove = 0, kPointLine = 1, kPointCurve = 2, kPointClose = 3 };

inline Fixed PackClamp(Fixed v) {
  const int32_t t = static_cast<int32_t>(static_cast<uint32_t>(v) & ~0x1FFu);
  return v < -0x7FFFFE00 ? -0x7FFFFE00 : t;
}
inline void PackPathPoint(PackedPathPoint& out, Fixed x, Fixed y, int kind) {
  uint32_t xs = static_cast<uint32_t>(PackClamp(x)) | static_cast<uint32_t>(kind & 1) << 8;
  uint32_t ys = static_cast<uint32_t>(PackClamp(y)) | static_cast<uint32_t>(kind & 2) << 7;
  out.x_int = static_cast<int16_t>(xs >> 16);
  out.y_int = static_cast<int16_t>(ys >> 16);
  out.x_frac = static_cast<uint8_t>(xs >> 8);
  out.y_frac = static_cast<uint8_t>(ys >> 8);
}
inline Fixed PointX(const PackedPathPoint& p) {
  return static_cast<Fixed>((static_cast<uint32_t>(static_cast<uint16_t>(p.x_int)) << 16) |
                            (static_cast<uint32_t>(p.x_frac & 0xFE) << 8));
}
inline Fixed PointY(const PackedPathPoint& p) {
  return static_cast<Fixed>((static_cast<uint32_t>(static_cast<uint16_t>(p.y_int)) << 16) |
                            (static_cast<uint32_t>(p.y_frac & 0xFE) << 8));
}
inline int PointKind(const PackedPathPoint& p) { return (p.x_frac & 1) | (p.y_frac & 1) << 1; }

class PackedPath {
 public:
  PackedPath(Arena& arena, size_t per_block) : points_(arena, per_block) {}
  ChunkedSequence<PackedPathPoint>& Points() { return points_; }
  void AppendPoint(const PackedPathPoint& p) { points_.PushBack(p); }
  void Clear() { points_.Clear(); }
 private:
  ChunkedSequence<PackedPathPoint> points_;
};

}  // namespace scryva
