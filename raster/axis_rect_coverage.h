#pragma once
// The coverage of a path that is one rectangle with sides along the device axes, worked out
// per row from its four edges instead of through the cell rasteriser: the inside of a
// rectangle is whole pixels, so a row costs its two edge columns and one run between them.
//
// The bytes and runs are the rasteriser's own (coverage_source.h) for the same path on the
// same grid: a pixel is grid x grid cells, an edge lights every cell it lies in (one on a cell
// boundary lights the cell after it, inside the rectangle's pixel bounds), and the pixel's
// coverage byte is its lit cells (times 16 on the 4 x 4 grid), kind 1 when all are lit. The road is taken only where the rasteriser would build one
// tile, so that its bounds are those of the tile as well.

#include <cstdint>

#include "runtime/fixed_matrix.h"
#include "raster/coverage_run_planes.h"
#include "raster/packed_path.h"
#include "raster/paint_extent.h"
#include "raster/paint_source.h"
#include "raster/plane_buffer.h"

namespace scryva {

class EngineContext;

// A device rectangle in 16.16 held in 64 bits, x0 < x1 and y0 < y1.
struct DeviceRect64 {
  int64_t x0 = 0;
  int64_t y0 = 0;
  int64_t x1 = 0;
  int64_t y1 = 0;
};

// True when the path is one subpath of four corners (move and three lines, optionally a line
// back to the start and a close) whose sides, under the matrix, lie along the device axes
// with a width and height above zero; `out` is then the device rectangle, exactly as the
// rasteriser transforms the corners.
bool PathAsAxisRect(const FixedMatrix& matrix, PackedPath::Iterator begin,
                    PackedPath::Iterator end, DeviceRect64& out);

// Runs over the extent (rows in increasing order), as CreatePathCoverage gives them.
class AxisRectCoverage final : public PaintSource {
 public:
  AxisRectCoverage(EngineContext& ctx, const PaintExtent& extent, const DeviceRect64& rect,
                   int32_t grid);

  void SetRow(int32_t y) override;
  void NextRow() override { SetRow(row_ + 1); }
  int32_t Run(int32_t x, int32_t limit) override;
  void CollectInputs(InputCollector& target) override { target.AddSource(this); }
  void Release() override {}

  // Lit cell columns of pixel column p and lit cell rows of pixel row y (inside the bounds:
  // 1 to grid; the pixel is full when both are the grid).
  int32_t ColumnCells(int32_t p) const;
  int32_t Grid() const { return grid_; }
  // The coverage byte of a pixel with that many lit cell columns and rows, as the rasteriser
  // writes it: each cell is worth 16 on the 4 x 4 grid and 1 on the 16 x 16 grid.
  int32_t CoverageByte(int32_t columns, int32_t rows) const {
    return 256 / (grid_ * grid_) * columns * rows;
  }
  int32_t RowCells(int32_t y) const;
  // The columns whose cell columns are all lit: [FullX0(), FullX1()), inside the bounds.
  int32_t FullX0() const { return full_x0_; }
  int32_t FullX1() const { return full_x1_; }

 private:
  int32_t grid_;
  // Lit cell columns and rows, closed ranges, in cells.
  int64_t cell_x0_ = 0;
  int64_t cell_x1_ = 0;
  int64_t cell_y0_ = 0;
  int64_t cell_y1_ = 0;
  // Pixel columns whose cell columns are all lit: [full_x0_, full_x1_).
  int32_t full_x0_ = 0;
  int32_t full_x1_ = 0;
  int32_t row_ = 0;
  // Lit cell rows of the current pixel row; 0 outside the bounds.
  int32_t row_cells_ = 0;
  PlaneBuffer row_buffer_;
  IntRect row_origin_;
  CoverageRunPlanes planes_;
};

// The rectangle road when the path is such a rectangle and the rasteriser would draw it as
// one tile; null otherwise.
AxisRectCoverage* CreateAxisRectCoverage(EngineContext& ctx, const PaintExtent& extent,
                                         PackedPath::Iterator begin, PackedPath::Iterator end,
                                         const FixedMatrix& matrix, int32_t grid);

// The coverage of a fill: the rectangle road when the path is such a rectangle and the
// rasteriser would draw it as one tile, CreatePathCoverage otherwise. Either way, the same
// runs and bytes.
PaintSource* CreateFillCoverage(EngineContext& ctx, const PaintExtent& extent,
                                PackedPath::Iterator begin, PackedPath::Iterator end,
                                const FixedMatrix& matrix, const FixedMatrix* inverse,
                                bool even_odd);

}  // namespace scryva
