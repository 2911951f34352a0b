#include "raster/chain_row_ranges.h"

#include <algorithm>

namespace scryva {

namespace {

int64_t CrossingAtBoundary(const GridSegment& s, uint32_t index, ChainWalk& walk, int64_t y) {
  if (walk.segment == index) {
    if (walk.y == y) return walk.stepper.X();
    if (walk.y + 65536 == y) {
      walk.stepper.Step();
      walk.y = y;
      return walk.stepper.X();
    }
  }
  walk.segment = index;
  walk.y = y;
  walk.stepper.Start(s, y);
  return walk.stepper.X();
}

inline void Widen(Fixed& lo, Fixed& hi, int64_t a, int64_t b) {
  if (a > b) std::swap(a, b);
  lo = std::min(lo, static_cast<Fixed>(a));
  hi = std::max(hi, static_cast<Fixed>(b));
}

}  // namespace

void ChainRowRanges(const TileEdges& edges, GridChain& chain, ChainWalk& walk,
                    int32_t first_row, int32_t rows, Fixed* lo, Fixed* hi) {
  std::fill(lo, lo + rows, kFixedMax);
  std::fill(hi, hi + rows, kFixedMin);
  const int64_t top = int64_t{first_row} * 65536;
  const int64_t bottom = top + int64_t{rows} * 65536;
  const GridSegment* segments = edges.segments.Data();
  while (chain.cursor < chain.last && segments[chain.cursor].y_bottom < top) ++chain.cursor;
  for (uint32_t i = chain.cursor; i < chain.last; ++i) {
    const GridSegment& s = segments[i];
    // A chain runs down at the resolution of grid rows: once a segment lies below the pixel
    // row, so do the rest.
    if (s.y_top >= bottom) break;
    if (s.y_bottom < top) continue;
    if (s.flat || s.y_top == s.y_bottom) {
      // Within one grid row, which the tests above put inside the pixel row.
      const int32_t k = (s.y_top >> 16) - first_row;
      Widen(lo[k], hi[k], s.x_top, s.x_bottom);
      continue;
    }
    // The segment meets grid rows y_top >> 16 to y_bottom >> 16, the last one perhaps only at
    // its top boundary.
    const int32_t k0 = std::max((s.y_top >> 16) - first_row, 0);
    const int32_t k1 = std::min((s.y_bottom >> 16) - first_row, rows - 1);
    int64_t y = top + int64_t{k0} * 65536;
    int64_t x = y <= s.y_top ? s.x_top : CrossingAtBoundary(s, i, walk, y);
    for (int32_t k = k0; k <= k1; ++k) {
      y += 65536;
      const int64_t next = y >= s.y_bottom ? s.x_bottom : CrossingAtBoundary(s, i, walk, y);
      Widen(lo[k], hi[k], x, next);
      x = next;
    }
  }
}

}  // namespace scryva
