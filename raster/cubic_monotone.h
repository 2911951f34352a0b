#pragma once
// A cubic cut where its x or y turns, so that each piece runs one way in both axes: an offset
// fitted to such a piece turns through at most a quarter of a circle.

#include <array>
#include <cstdint>

#include "runtime/fixed_point.h"

namespace scryva {

// Up to two turning points per axis give at most five pieces.
inline constexpr int kMaxMonotonePieces = 5;

using CubicPoints = std::array<FixedPoint, 4>;

struct MonotonePieces {
  std::array<CubicPoints, kMaxMonotonePieces> pieces;
  // The parameter of the original curve where each piece ends (16.16; the last is 1.0).
  std::array<Fixed, kMaxMonotonePieces> ends{};
  int count = 0;
};

// The parameters strictly inside (0, 1) where a c t^2 + b t + c = 0, ascending, as 16.16 values
// between 4/65536 and 1 - 4/65536 (roots nearer an end cut off nothing worth a piece). Returns
// how many (at most two).
int QuadraticRootsInUnitInterval(double a, double b, double c, Fixed roots[2]);

// The pieces of p0..p3 between its turning points in x and y. Neighbouring pieces share their
// end points exactly, the first starts at p0 and the last ends at p3. Each inner control point
// is moved onto its piece's end where it lies on the wrong side of it for the piece's
// direction, which rounding alone can cause. Computed in doubles: coordinates anywhere in
// 16.16 are safe.
MonotonePieces SplitCubicMonotone(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                                  const FixedPoint& p3);

}  // namespace scryva
