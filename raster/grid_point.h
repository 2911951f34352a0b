#pragma once
// Points of the sub-pixel grid in 64 bits: a device point far outside any tile, under any
// matrix, is represented exactly until it is clipped to the tile it is drawn in.

#include <cstdint>

#include "runtime/fixed_matrix.h"
#include "runtime/fixed_point.h"

namespace scryva {

__extension__ typedef __int128 GridWide;

// 16.16 in 64 bits.
struct GridPoint {
  int64_t x = 0;
  int64_t y = 0;

  friend constexpr bool operator==(const GridPoint&, const GridPoint&) = default;
};

// The device point of p under m, in 16.16 held in 64 bits: the products are summed (in 128
// bits, as two products of -2^31 reach 2^63) before the shift, so nothing wraps however large
// the matrix or the point.
inline GridPoint TransformPointWide(const FixedMatrix& m, const FixedPoint& p) {
  const GridWide x = static_cast<GridWide>(int64_t{m.a} * p.x) + int64_t{m.c} * p.y;
  const GridWide y = static_cast<GridWide>(int64_t{m.b} * p.x) + int64_t{m.d} * p.y;
  return {static_cast<int64_t>(x >> 16) + m.tx, static_cast<int64_t>(y >> 16) + m.ty};
}

// v / 65536 rounded toward minus infinity.
constexpr int64_t FloorWide(int64_t v) { return v >= 0 ? v / 65536 : -((-v + 65535) / 65536); }
constexpr int64_t CeilWide(int64_t v) { return -FloorWide(-v); }

}  // namespace scryva
