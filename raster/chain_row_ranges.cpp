#include "raster/chain_row_ranges.h"

#include <algorithm>

namespace scryva {

namespace {

// The crossing at boundary y (strictly inside segment `index`) when the walk does not stand
// on it or just above it.
[[gnu::noinline]] void StartWalk(const GridSegment& s, uint32_t index, ChainWalk& walk,
                                 int64_t y) {
  walk.segment = index;
  walk.y = y;
  walk.stepper.Start(s, y);
}

inline int64_t CrossingAtBoundary(const GridSegment& s, uint32_t index, ChainWalk& walk,
                                  int64_t y) {
  if (walk.segment == index && walk.y + 65536 == y) {
    walk.stepper.Step();
    walk.y = y;
  } else if (walk.segment != index || walk.y != y) {
    StartWalk(s, index, walk, y);
  }
  return walk.stepper.x;
}

// A row's least and greatest x.
struct RowExtremes {
  Fixed* lo;
  Fixed* hi;
  void Widen(int32_t k, int64_t a, int64_t b) const {
    lo[k] = std::min(lo[k], static_cast<Fixed>(std::min(a, b)));
    hi[k] = std::max(hi[k], static_cast<Fixed>(std::max(a, b)));
  }
  // For a row that no other segment of the chain meets.
  void Set(int32_t k, int64_t a, int64_t b) const {
    lo[k] = static_cast<Fixed>(std::min(a, b));
    hi[k] = static_cast<Fixed>(std::max(a, b));
  }
};

template <int G>
void WalkChainRows(const TileEdges& edges, GridChain& chain, ChainWalk& walk, int32_t first_row,
                   const RowExtremes& rows) {
  const int64_t top = int64_t{first_row} * 65536;
  const int64_t bottom = top + int64_t{G} * 65536;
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
      rows.Widen((s.y_top >> 16) - first_row, s.x_top, s.x_bottom);
      continue;
    }
    // The segment meets grid rows y_top >> 16 to y_bottom >> 16, the last one perhaps only at
    // its top boundary; row k reaches from the crossing at its top boundary (or the top end)
    // to the one at its bottom boundary (or the bottom end).
    int32_t k = std::max((s.y_top >> 16) - first_row, 0);
    const int32_t k1 = std::min((s.y_bottom >> 16) - first_row, G - 1);
    int64_t y = top + int64_t{k} * 65536;
    int64_t x = y <= s.y_top ? s.x_top : CrossingAtBoundary(s, i, walk, y);
    // Boundaries strictly inside the segment below y, up to the pixel row's last.
    const int64_t inside = std::min<int64_t>((s.y_bottom - 1 - y) >> 16, k1 + 1 - k);
    if (inside > 0) {
      // The first reached by the walk, the rest stepped with its state held in registers.
      y += 65536;
      const int64_t first_x = CrossingAtBoundary(s, i, walk, y);
      rows.Widen(k, x, first_x);
      x = first_x;
      ++k;
      CrossingStepper stepper = walk.stepper;
      const int32_t end = k + static_cast<int32_t>(inside) - 1;
      // These rows lie strictly between the segment's ends, where the chain, running down,
      // has no other segment.
      for (; k < end; ++k) {
        stepper.Step();
        rows.Set(k, x, stepper.x);
        x = stepper.x;
      }
      walk.stepper = stepper;
      walk.y = y + (inside - 1) * 65536;
    }
    // The rows that reach the bottom end.
    for (; k <= k1; ++k) {
      rows.Widen(k, x, s.x_bottom);
      x = s.x_bottom;
    }
  }
}

template <int G>
void Fill(Fixed* values, Fixed value) {
  for (int k = 0; k < G; ++k) values[k] = value;
}

}  // namespace

template <int G>
void ChainRowRanges(const TileEdges& edges, GridChain& chain, ChainWalk& walk,
                    int32_t first_row, Fixed* lo, Fixed* hi) {
  Fill<G>(lo, kFixedMax);
  Fill<G>(hi, kFixedMin);
  WalkChainRows<G>(edges, chain, walk, first_row, {lo, hi});
}

template void ChainRowRanges<16>(const TileEdges&, GridChain&, ChainWalk&, int32_t, Fixed*,
                                 Fixed*);

}  // namespace scryva
