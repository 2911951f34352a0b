#pragma once
// Scan conversion of one tile: grid rows are stepped with an active list of chains, each grid
// row becomes a list of covered cell spans, and a pixel's coverage is the count of covered
// cells among its f x f.
//
// On the glyph grid, a pixel row whose chains all cross every one of its grid rows, each
// within cells of its own (no two meet in one cell, so their order along the row holds in
// every grid row), has the same spans in every grid row: each starts at a chain that enters
// the shape and ends at one that leaves it. Such rows add each chain's cells directly instead
// of building spans; rows where chains begin, end or meet are checked grid row by grid row,
// and only the grid rows where chains meet build spans. The plain walk, grid row by grid row,
// stays for the path grid and as the reference the fast one is tested against.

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
  // The walk of a pixel row through each chain's extents in its grid rows, G the grid.
  template <int G>
  void PrepareRowByChains(int32_t first);
  // Orders the active chains by their least x in the pixel row, from their extents.
  template <int G>
  void OrderChains(size_t count);
  void ReserveOrder(size_t count);
  // Puts a chain at position `at` of the order (or before, by its least x).
  void InsertInOrder(size_t at, uint32_t index, Fixed least, Fixed greatest);
  // Adds the cells of the pixel row at grid row `first` chain by chain, from the extents in
  // the order found, when every chain crosses all its grid rows and the chains keep apart
  // (see above); false, with nothing added, when they do not.
  template <int G>
  bool AddApartChains(int32_t first, size_t count);
  // Adds the cells from each row's value (cells of the tile's grid, plus `offset`) to the end
  // of the row, with `sign`; the values' cells lie between least_cell and greatest_cell.
  template <int G>
  void AddChainCells(const Fixed* values, int32_t least_cell, int32_t greatest_cell,
                     int32_t offset, int32_t sign);
  // Adds grid row k's cells when its chains, in the order found, keep apart in that row;
  // false, with nothing added, when they do not.
  template <int G>
  bool AddApartRow(size_t k, size_t count);
  // Grid row k by its sorted entries, as the plain walk does; `ordered` when the chains' order
  // along the pixel row has been found.
  template <int G>
  void AddRowBySpans(int32_t first, size_t k, size_t count, bool ordered);
  // Adds the cells from x (cells of the tile's grid) to the end of the row, with `sign`.
  template <int G>
  void AddCellsFrom(int32_t x, int32_t sign);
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
  Arena& arena_;
  ChainWalk* walks_ = nullptr;
  Fixed* extents_ = nullptr;
  size_t extents_capacity_ = 0;
  // Per position in the order: the active index of the chain, and its least and greatest x.
  uint32_t* order_ = nullptr;
  Fixed* order_least_ = nullptr;
  Fixed* order_greatest_ = nullptr;
  int32_t* order_direction_ = nullptr;
  // The span boundaries of a grid row being checked.
  int32_t* pending_ = nullptr;
  size_t order_capacity_ = 0;
  // The span boundaries (start, end, start, end, ...) of the sub-row being built.
  ArenaVector<int32_t>* spans_ = nullptr;
  // Per pixel of the bounds' columns: covered cells of the current row (0 to f x f), and the
  // changes of the count of whole pixels that spans cover, summed into it when the row is
  // complete. Both hold two entries more than the bounds are wide, for cells added at the end.
  int32_t* cells_ = nullptr;
  int32_t* whole_ = nullptr;
  // Whether cells_ and whole_ may hold counts: they are cleared by the sweep that turns a
  // complete row into coverage_, the covered cells of each pixel of the current row.
  bool counts_dirty_ = true;
  int32_t* coverage_ = nullptr;
  // Per grid row of the tile, for the left [0] and right [1] clip borders: how many chains
  // lying wholly on the border meet the row, and the sum of their directions. Shapes far
  // larger than the tile (thousands of overlapping dash caps) put most of their chains there,
  // and each row then costs one entry per border instead of one per chain.
  int32_t grid_rows_ = 0;
  int32_t* border_counts_[2] = {nullptr, nullptr};
  int32_t* border_directions_[2] = {nullptr, nullptr};
};

}  // namespace scryva
