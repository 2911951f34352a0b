#include "raster/axis_rect_coverage.h"

#include <algorithm>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "raster/coverage_source.h"
#include "raster/grid_point.h"

namespace scryva {

namespace {

// The rasteriser's largest single tile on each grid: beyond it a fill is cut into tiles whose
// bounds differ from one tile's.
int64_t SingleTileSide(int32_t grid) { return grid == kGridFine ? 2000 : 8000; }

// log2 of the cells per pixel side: 2 on the path grid, 4 on the fine grid.
int32_t GridShift(int32_t grid) { return grid == kGridFine ? 4 : 2; }

int64_t ClampToHalfRange(int64_t v) {
  return std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2);
}

// Lit cells of the closed range [lo, hi] among the `grid` of pixel p.
int32_t CellsOfPixel(int64_t p, int64_t lo, int64_t hi, int32_t grid) {
  const int64_t n = std::min(grid * p + grid - 1, hi) - std::max(grid * p, lo) + 1;
  return static_cast<int32_t>(std::clamp<int64_t>(n, 0, grid));
}

}  // namespace

bool PathAsAxisRect(const FixedMatrix& matrix, PackedPath::Iterator begin,
                    PackedPath::Iterator end, DeviceRect64& out) {
  GridPoint d[4];
  FixedPoint first{};
  int count = 0;
  bool closed = false;
  for (auto it = begin; it != end; ++it) {
    const PathPointKind kind = PackedPointKind(*it);
    if (closed) return false;
    if (kind == kPointClose) {
      if (count != 4 && count != 5) return false;
      closed = true;
      continue;
    }
    if (kind != (count == 0 ? kPointMove : kPointLine)) return false;
    const FixedPoint p = UnpackPathPoint(*it);
    if (count == 0) first = p;
    if (count == 4) {
      // Only a line back to the start may follow the fourth corner.
      if (!(p == first)) return false;
      ++count;
      continue;
    }
    if (count > 4) return false;
    d[count++] = TransformPointWide(matrix, p);
  }
  if (count < 4) return false;
  const bool across_first = d[0].y == d[1].y && d[1].x == d[2].x && d[2].y == d[3].y &&
                            d[3].x == d[0].x;
  const bool down_first = d[0].x == d[1].x && d[1].y == d[2].y && d[2].x == d[3].x &&
                          d[3].y == d[0].y;
  if (!across_first && !down_first) return false;
  out = {std::min(d[0].x, d[2].x), std::min(d[0].y, d[2].y), std::max(d[0].x, d[2].x),
         std::max(d[0].y, d[2].y)};
  return out.x0 < out.x1 && out.y0 < out.y1;
}

AxisRectCoverage::AxisRectCoverage(EngineContext& ctx, const PaintExtent& extent,
                                   const DeviceRect64& rect, int32_t grid)
    : grid_(grid), row_buffer_(ctx.CurrentTask().TransientArena()) {
  CheckPaintExtent(ctx, extent);
  // The pixels the edges reach, inside the extent: the rasteriser's tile bounds.
  const IntRect& e = extent.rect;
  const int64_t bx0 = std::max<int64_t>(FloorWide(rect.x0), e.x0);
  const int64_t by0 = std::max<int64_t>(FloorWide(rect.y0), e.y0);
  const int64_t bx1 = std::min<int64_t>(CeilWide(rect.x1), e.x1);
  const int64_t by1 = std::min<int64_t>(CeilWide(rect.y1), e.y1);
  IntRect b{};
  if (bx0 < bx1 && by0 < by1) {
    b = {static_cast<int32_t>(bx0), static_cast<int32_t>(by0), static_cast<int32_t>(bx1),
         static_cast<int32_t>(by1)};
  }
  InitBase(3, planes_.entries, b, 0);
  if (RectIsEmpty(b)) return;
  // Cells of a 16.16 device coordinate, rounded toward minus infinity.
  const int32_t shift = GridShift(grid_);
  cell_x0_ = rect.x0 >> (16 - shift);
  cell_x1_ = rect.x1 >> (16 - shift);
  cell_y0_ = rect.y0 >> (16 - shift);
  cell_y1_ = rect.y1 >> (16 - shift);
  // Pixels p with grid p >= cell_x0 and grid p + grid - 1 <= cell_x1, inside the bounds.
  full_x0_ = static_cast<int32_t>(
      std::clamp<int64_t>((cell_x0_ + grid_ - 1) >> shift, b.x0, b.x1));
  full_x1_ = static_cast<int32_t>(std::clamp<int64_t>((cell_x1_ + 1) >> shift, full_x0_, b.x1));
  row_origin_ = {b.x0, e.y0, b.x1, e.y1};
  row_buffer_.Allocate(ctx, row_origin_, InitRowPlaneFormat(-1), false);
  planes_.row_cursor = {row_buffer_.Data(), row_buffer_.Data(), &row_origin_,
                        &row_buffer_.Steps()};
}

int32_t AxisRectCoverage::ColumnCells(int32_t p) const {
  return CellsOfPixel(p, cell_x0_, cell_x1_, grid_);
}

int32_t AxisRectCoverage::RowCells(int32_t y) const {
  return CellsOfPixel(y, cell_y0_, cell_y1_, grid_);
}

void AxisRectCoverage::SetRow(int32_t y) {
  row_ = y;
  run_kind = kRunEmpty;
  row_cells_ = bounds.y0 <= y && y < bounds.y1 ? RowCells(y) : 0;
}

int32_t AxisRectCoverage::Run(int32_t x, int32_t limit) {
  if (row_cells_ == 0 || x >= bounds.x1) {
    run_kind = kRunEmpty;
    return limit;
  }
  if (x < bounds.x0) {
    run_kind = kRunEmpty;
    return std::min(limit, bounds.x0);
  }
  limit = std::min(limit, bounds.x1);
  if (row_cells_ == grid_ && full_x0_ <= x && x < full_x1_) {
    run_kind = kRunFull;
    return std::min(limit, full_x1_);
  }
  // Partial pixels up to the first full one: every pixel of a row whose rows are not all
  // lit, otherwise the edge columns.
  const bool full_ahead = row_cells_ == grid_ && x < full_x0_ && full_x0_ < full_x1_;
  const int32_t stop = full_ahead ? std::min(limit, full_x0_) : limit;
  // A partial pixel has fewer than grid x grid lit cells: on the path grid each is worth 16,
  // on the fine grid 1, as the rasteriser writes them.
  uint8_t* out = row_buffer_.Data();
  const int32_t scale = grid_ == kGridFine ? 1 : 16;
  for (int32_t column = x; column < stop; ++column) {
    out[column - row_origin_.x0] =
        static_cast<uint8_t>(scale * ColumnCells(column) * row_cells_);
  }
  run_kind = kRunValues;
  return stop;
}

AxisRectCoverage* CreateAxisRectCoverage(EngineContext& ctx, const PaintExtent& extent,
                                         PackedPath::Iterator begin, PackedPath::Iterator end,
                                         const FixedMatrix& matrix, int32_t grid) {
  DeviceRect64 rect;
  if (RectIsEmpty(extent.rect) || !PathAsAxisRect(matrix, begin, end, rect)) return nullptr;
  // The rasteriser's area: the extent inside the corners' box grown by a pixel.
  const IntRect& e = extent.rect;
  const int64_t ax0 = std::max<int64_t>(e.x0, ClampToHalfRange(FloorWide(rect.x0) - 1));
  const int64_t ay0 = std::max<int64_t>(e.y0, ClampToHalfRange(FloorWide(rect.y0) - 1));
  const int64_t ax1 = std::min<int64_t>(e.x1, ClampToHalfRange(CeilWide(rect.x1) + 1));
  const int64_t ay1 = std::min<int64_t>(e.y1, ClampToHalfRange(CeilWide(rect.y1) + 1));
  if (ax1 - ax0 > SingleTileSide(grid) || ay1 - ay0 > SingleTileSide(grid)) return nullptr;
  return ctx.CurrentTask().TransientArena().New<AxisRectCoverage>(ctx, extent, rect, grid);
}

PaintSource* CreateFillCoverage(EngineContext& ctx, const PaintExtent& extent,
                                PackedPath::Iterator begin, PackedPath::Iterator end,
                                const FixedMatrix& matrix, const FixedMatrix* inverse,
                                bool even_odd) {
  if (AxisRectCoverage* rect =
          CreateAxisRectCoverage(ctx, extent, begin, end, matrix, kGridFine)) {
    return rect;
  }
  return CreatePathCoverage(ctx, extent, begin, end, matrix, inverse, even_odd);
}

}  // namespace scryva
