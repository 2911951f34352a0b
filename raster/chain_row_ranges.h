#pragma once
// The x extent of one chain in each grid row of a pixel row, all rows at once: the row walk of
// a coverage tile needs them per grid row, and a chain's crossings are stepped down the pixel
// row (and on into the next) instead of computed afresh in every grid row.

#include <cstdint>

#include "runtime/fixed.h"
#include "raster/edge_builder.h"
#include "raster/segment_crossing.h"

namespace scryva {

// Where a chain's crossing stepper stands between pixel rows.
struct ChainWalk {
  uint32_t segment = UINT32_MAX;
  // The boundary the stepper's crossing lies on.
  int64_t y = 0;
  CrossingStepper stepper;
};

// Sets lo[k] and hi[k], k < G, to the least and greatest x the chain reaches in grid row
// first_row + k (both row boundaries included, as the cells edges pass through count), and
// lo[k] > hi[k] in the rows it does not meet. Pixel rows must come in increasing order: the
// chain's cursor moves past the segments left behind. G is the grid (16: the glyph
// grid is the one walked this way).
template <int G>
void ChainRowRanges(const TileEdges& edges, GridChain& chain, ChainWalk& walk,
                    int32_t first_row, Fixed* lo, Fixed* hi);

}  // namespace scryva
