#pragma once
// Where a segment crosses a grid row boundary: x_top + floor((y - y_top) dx / dy) exactly, so
// that tiles, whose grids differ by whole pixels, agree with one another, and so that a
// crossing stepped from the one above it is the crossing computed afresh.

#include <cstdint>

#include "raster/edge_builder.h"
#include "raster/grid_point.h"

namespace scryva {

// x of a segment at y, top_y <= y <= bottom_y. The product fits 64 bits unless both factors
// pass 2^31 (segments longer than half the grid in both directions), which take the 128-bit
// road.
inline int64_t SegmentXAt(const GridSegment& s, int64_t y) {
  if (y <= s.y_top) return s.x_top;
  if (y >= s.y_bottom) return s.x_bottom;
  const int64_t n = y - s.y_top;
  const int64_t dx = int64_t{s.x_bottom} - s.x_top;
  const int64_t dy = int64_t{s.y_bottom} - s.y_top;
  if (n < (int64_t{1} << 31) && dx < (int64_t{1} << 31) && dx > -(int64_t{1} << 31)) {
    // The slope gives the quotient to within one; two products settle it.
    const int64_t product = n * dx;
    int64_t q = static_cast<int64_t>((static_cast<GridWide>(n) * s.slope) >> 32);
    if (q * dy > product) {
      --q;
    } else if ((q + 1) * dy <= product) {
      ++q;
    }
    if (q * dy <= product && (q + 1) * dy > product) return s.x_top + q;
    q = product / dy;
    if (q * dy > product) --q;
    return s.x_top + q;
  }
  const GridWide product = static_cast<GridWide>(n) * dx;
  GridWide q = product / dy;
  if (q * dy > product) --q;
  return s.x_top + static_cast<int64_t>(q);
}

// The crossings of one segment at boundaries one grid row apart, each from the one before:
// the quotient grows by floor(65536 dx / dy) and the remainder carries the rest, so a step
// costs two additions and a comparison instead of a quotient.
struct CrossingStepper {
  int64_t x = 0;
  // n dx - q dy for the crossing x = x_top + q at n = y - y_top: in [0, dy).
  int64_t remainder = 0;
  int64_t dy = 1;
  int64_t step_quotient = 0;
  int64_t step_remainder = 0;

  // Starts at boundary y, strictly between the segment's ends.
  void Start(const GridSegment& s, int64_t y) {
    dy = int64_t{s.y_bottom} - s.y_top;
    const int64_t dx = int64_t{s.x_bottom} - s.x_top;
    x = SegmentXAt(s, y);
    // Computed modulo 2^64, where neither product need fit.
    const uint64_t n = static_cast<uint64_t>(y - s.y_top);
    const uint64_t q = static_cast<uint64_t>(x - s.x_top);
    remainder = static_cast<int64_t>(n * static_cast<uint64_t>(dx) - q * static_cast<uint64_t>(dy));
    // The slope (dx / dy in 32.32, truncated) gives the step's quotient to within one unless
    // it was clamped; |dx| < 2^32, so 65536 dx fits 64 bits.
    const int64_t step = dx * 65536;
    int64_t sq = s.slope >> 16;
    int64_t sr = step - sq * dy;
    if (sr < 0) {
      --sq;
      sr += dy;
    } else if (sr >= dy) {
      ++sq;
      sr -= dy;
    }
    if (sr < 0 || sr >= dy) {
      sq = step / dy;
      sr = step - sq * dy;
      if (sr < 0) {
        --sq;
        sr += dy;
      }
    }
    step_quotient = sq;
    step_remainder = sr;
  }
  // The crossing one grid row further down.
  // Without a branch: whether the remainder carries is as good as random along an edge, and a
  // mispredicted jump costs more than the whole step.
  void Step() {
    remainder += step_remainder;
    // All ones when the remainder reached dy (it stays below 2 dy), else 0.
    const int64_t carry = (dy - 1 - remainder) >> 63;
    x += step_quotient - carry;
    remainder -= dy & carry;
  }
};

}  // namespace scryva
