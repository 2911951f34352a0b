#pragma once
// Scan conversion of one tile: grid rows are stepped with an active list of chains, each grid
// row becomes a list of covered cell spans, and a pixel's coverage is the count of covered
// cells among its f x f.
//
// A pixel row whose chains all cross every one of its grid rows, each within cells of its own
// (no two meet in one cell, so their order along the row holds in every grid row), has the
// same spans in every grid row: each starts at a chain that enters the shape and ends at one
// that leaves it. Such rows add each chain's cells directly instead of building spans; the
// plain walk, grid row by grid row, stays for every other row and as the reference the fast
// one is tested against.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"
#include "raster/chain_row_ranges.h"
#include "raster/coverage_tiles.h"
#include "raster/edge_builder.h"

namespace scryva {

class Arena;
class EngineContext;

class CoverageTile {
 public:
  // Builds the tile's edges; Bounds() is empty when nothing touches the tile.
  CoverageTile(EngineContext& ctx, Arena& arena, const IntRect& tile, int32_t grid,
               bool hairline, bool even_odd, const FixedMatrix& matrix,
               const PathWalkInput& input);

  // Device pixels where the tile may have coverage.
  const IntRect& Bounds() const { return bounds_; }
  int32_t Row() const { return row_; }
  void SetRow(int32_t y);
  // x < limit; partial coverage bytes go to row_bytes[x - column_x0].
  CoverageRun Run(int32_t x, int32_t limit, uint8_t* row_bytes, int32_t column_x0);
  // The coverage bytes of columns [x0, x1) of the current row (0 outside the bounds, full
  // coverage 255) to out[0 .. x1 - x0).
  void RowBytes(int32_t x0, int32_t x1, uint8_t* out);
  // Walks every pixel row grid row by grid row, as the tests' reference; before the first row.
  void UsePlainRows() { plain_ = true; }

 private:
  struct Entry {
    Fixed x_min;
    Fixed x_max;
    int32_t direction;
  };

  void PrepareRow();
  // The walk of a pixel row through each chain's extents in its grid rows.
  void PrepareRowByChains(int32_t first);
  // Adds the cells of the pixel row at grid row `first` when its chains keep apart (see
  // above); false, with nothing added, when they do not.
  bool AccumulateApartChains(int32_t first, size_t chains);
  // Adds the cells from x_grid (cells of the tile's grid) to the end of the row, with `sign`.
  void AddCellsFrom(int32_t x_grid, int32_t sign);
  void AdvanceTo(int32_t r);
  void BuildSpans(int32_t r, ArenaVector<int32_t>& spans);
  // Orders entries_ by the cell of x_min; the order within one cell is left open, since the
  // spans built from a row do not depend on it.
  void SortEntriesByCell();
  // Adds the cells of one sub-row's spans to the row's counts.
  void AccumulateSpans(const ArenaVector<int32_t>& spans);
  // The spans of one grid row from entries_, which it sorts.
  void SpansFromEntries(ArenaVector<int32_t>& spans);
  // Takes the chains that lie wholly on a clip border out of the row walk and counts them
  // per grid row instead.
  void CollectBorderChains(Arena& arena);
  // The one entry that stands for a border's chains in grid row r, when any meets it.
  void AddBorderEntry(int side, int32_t r);

  EngineContext& ctx_;
  IntRect tile_;
  int32_t grid_;
  bool hairline_;
  bool even_odd_;
  bool plain_ = false;
  TileEdges edges_;
  IntRect bounds_;
  // Row walk.
  int32_t row_ = INT32_MIN;
  bool prepared_ = false;
  uint32_t next_chain_ = 0;
  int32_t current_grid_row_ = INT32_MIN;
  ArenaVector<uint32_t> active_;
  ArenaVector<Entry> entries_;
  // Scratch of the counting sort that rows with many entries take: the entries in cell order
  // and one count per cell between the row's first and last x_min.
  ArenaVector<Entry> sorted_;
  ArenaVector<uint32_t> cell_counts_;
  // Per active chain: its stepper, and its least and greatest x in each grid row of the pixel
  // row (grid values each); the order of the chains along a row that keeps apart.
  ChainWalk* walks_ = nullptr;
  ArenaVector<Fixed> extents_;
  ArenaVector<uint32_t> order_;
  // The span boundaries (start, end, start, end, ...) of the sub-row being built.
  ArenaVector<int32_t>* spans_ = nullptr;
  // Per pixel of the bounds' columns: covered cells of the current row (0 to f x f), and the
  // changes of the count of whole pixels that spans cover, summed into it when the row is
  // complete. Both hold two entries more than the bounds are wide, for cells added at the end.
  int32_t* cells_ = nullptr;
  int32_t* whole_ = nullptr;
  // Per grid row of the tile, for the left [0] and right [1] clip borders: how many chains
  // lying wholly on the border meet the row, and the sum of their directions. Shapes far
  // larger than the tile (thousands of overlapping dash caps) put most of their chains there,
  // and each row then costs one entry per border instead of one per chain.
  int32_t grid_rows_ = 0;
  int32_t* border_counts_[2] = {nullptr, nullptr};
  int32_t* border_directions_[2] = {nullptr, nullptr};
};

}  // namespace scryva
