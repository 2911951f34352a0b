#include "raster/rect_fill_painter.h"

#include <algorithm>

#include "runtime/work_budget.h"
#include "raster/axis_rect_coverage.h"
#include "raster/group_painter.h"
#include "raster/normal_over_spans.h"
#include "raster/span_painter.h"

namespace scryva {

namespace {

// As a composition charges it: about 62,500 pixels to a work budget.
constexpr int32_t kUnitsPerPixel = 16;

bool SamePlane(const PlaneDescriptor* a, const PlaneDescriptor* b) {
  return a != nullptr && b != nullptr && a->data == b->data && a->origin == b->origin &&
         a->steps == b->steps;
}

// The edge columns on one side of the inside span, at most two (a rectangle narrower than
// a pixel's width in between), with the paint through each one's coverage on rows whose cell
// rows are all lit, worked out once for the whole fill.
class EdgeColumns {
 public:
  EdgeColumns(const AxisRectCoverage& coverage, int32_t x0, int32_t x1, const uint8_t paint[4])
      : x0_(x0), x1_(x1) {
    for (int32_t x = x0; x < x1 && x - x0 < 2; ++x) {
      uint8_t scaled[4];
      ScalePaintByCoverage(paint, coverage.CoverageByte(coverage.ColumnCells(x), coverage.Grid()),
                           scaled);
      full_rows_[x - x0] = NormalOverPixel(scaled);
    }
  }

  // Paints the columns of the row whose first pixel (column `row_x0`) is at `row`.
  void Paint(uint8_t* row, int32_t row_x0, int32_t row_cells, const AxisRectCoverage& coverage,
             const uint8_t paint[4]) const {
    for (int32_t x = x0_; x < x1_; ++x) {
      uint8_t* pixel = row + 4 * static_cast<int64_t>(x - row_x0);
      // One pixel, its paint's lanes set up once for every row whose cell rows are all lit.
      if (row_cells == coverage.Grid() && x - x0_ < 2) {
        full_rows_[x - x0_].ComposeInPlace(pixel);
        continue;
      }
      uint8_t scaled[4];
      ScalePaintByCoverage(paint, coverage.CoverageByte(coverage.ColumnCells(x), row_cells), scaled);
      NormalOverSolidScalar(pixel, pixel, 1, scaled);
    }
  }

 private:
  int32_t x0_;
  int32_t x1_;
  NormalOverPixel full_rows_[2];
};

}  // namespace

bool PaintAxisRectInPlace(EngineContext& ctx, GroupPainter& painter,
                          const AxisRectCoverage& coverage, const uint8_t paint[4]) {
  PixelBuffer& buffer = painter.Buffer();
  if (painter.ResultShape() != nullptr || !SamePlane(painter.ResultAlpha(), buffer.StoredAlpha()) ||
      !SamePlane(painter.ResultColor(), buffer.StoredColor())) {
    return false;
  }
  const PlaneCursor alpha{nullptr, buffer.StoredAlpha()->data, buffer.StoredAlpha()->origin,
                          buffer.StoredAlpha()->steps};
  const PlaneCursor colour{nullptr, buffer.StoredColor()->data, buffer.StoredColor()->origin,
                           buffer.StoredColor()->steps};
  if (!IsBgraDestination({nullptr, const_cast<PlaneCursor*>(&alpha),
                          const_cast<PlaneCursor*>(&colour)})) {
    return false;
  }
  const IntRect r = IntersectRect(painter.Extent().rect, coverage.bounds);
  if (RectIsEmpty(r)) return true;
  painter.NoteWritten(r);
  const int32_t row_units = (r.x1 - r.x0) * kUnitsPerPixel;
  const int32_t full_x0 = std::clamp(coverage.FullX0(), r.x0, r.x1);
  const int32_t full_x1 = std::clamp(coverage.FullX1(), full_x0, r.x1);
  const EdgeColumns left(coverage, r.x0, full_x0, paint);
  const EdgeColumns right(coverage, full_x1, r.x1, paint);
  uint8_t* row = PlanePixelAddress(*buffer.StoredAlpha(), r.x0, r.y0);
  const int64_t stride = buffer.StoredAlpha()->steps->row_stride;
  for (int32_t y = r.y0; y < r.y1; ++y, row += stride) {
    const int32_t row_cells = coverage.RowCells(y);
    left.Paint(row, r.x0, row_cells, coverage, paint);
    uint8_t* inside = row + 4 * static_cast<int64_t>(full_x0 - r.x0);
    if (row_cells == coverage.Grid()) {
      NormalOverSolid(inside, inside, full_x1 - full_x0, paint);
    } else {
      uint8_t scaled[4];
      ScalePaintByCoverage(paint, coverage.CoverageByte(coverage.Grid(), row_cells), scaled);
      NormalOverSolid(inside, inside, full_x1 - full_x0, scaled);
    }
    right.Paint(row, r.x0, row_cells, coverage, paint);
    ChargeWorkBudget(ctx, row_units);
  }
  return true;
}

}  // namespace scryva
