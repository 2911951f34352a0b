#pragma once
// Scan conversion of one tile: grid rows are stepped with an active list of chains, each grid
// row becomes a list of covered cell spans, and a pixel's coverage is the count of covered
// cells among its f x f.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"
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

 private:
  struct Entry {
    Fixed x_min;
    Fixed x_max;
    int32_t direction;
  };

  void PrepareRow();
  void AdvanceTo(int32_t r);
  void BuildSpans(int32_t r, ArenaVector<int32_t>& spans);
  // Cells covered in the pixel at tile column c; `next` receives the first span boundary at or
  // after the pixel's end in any sub-row (INT32_MAX when none).
  int32_t PixelCoverage(int32_t c, int64_t& next);

  EngineContext& ctx_;
  IntRect tile_;
  int32_t grid_;
  bool hairline_;
  bool even_odd_;
  TileEdges edges_;
  IntRect bounds_;
  // Row walk.
  int32_t row_ = INT32_MIN;
  bool prepared_ = false;
  uint32_t next_chain_ = 0;
  int32_t current_grid_row_ = INT32_MIN;
  ArenaVector<uint32_t> active_;
  ArenaVector<Entry> entries_;
  // One list of span boundaries (start, end, start, end, ...) per sub-row.
  ArenaVector<int32_t>* spans_[16] = {};
  uint32_t cursors_[16] = {};
  int32_t last_column_ = INT32_MIN;
  // The last run, which a call inside it continues.
  int32_t run_start_ = 0;
  int32_t run_end_ = INT32_MIN;
  int32_t run_kind_ = 0;
  // Coverage already computed for one column.
  int32_t cached_column_ = INT32_MIN;
  int32_t cached_coverage_ = 0;
  int64_t cached_next_ = 0;
};

}  // namespace scryva
