#pragma once
// The page views of a view's visible cells: one handle per cell of the laid-out range, row by
// row. Rebuilt after every layout change; a page view that keeps its cell moves to the new
// grid with its state and pixels.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"
#include "viewer/pages/page_view.h"

namespace scryva {

class EngineContext;

// The page in cell (column c, row r) is first_page + r x pages_per_row + c.
struct PageGridShape {
  int32_t first_page = 0;
  int32_t pages_per_row = 0;
  int32_t rows = 0;
};

class PageViewGrid {
 public:
  // No cells.
  explicit PageViewGrid(EngineContext& ctx) : cells_(ctx) {}
  // Empty handles over the half-open columns [x0, x1) and rows [y0, y1) of `range`; an empty
  // or inverted range has no cells.
  PageViewGrid(EngineContext& ctx, const PageGridShape& shape, const IntRect& range);
  PageViewGrid(const PageViewGrid&) = delete;
  PageViewGrid& operator=(const PageViewGrid&) = delete;

  void Swap(PageViewGrid& other) noexcept;

  const PageGridShape& Shape() const { return shape_; }
  const IntRect& Range() const { return range_; }
  size_t CellCount() const { return cells_.Size(); }
  // Row-major over the range.
  PageViewHandle& Cell(size_t index) { return cells_[index]; }
  const PageViewHandle& Cell(size_t index) const { return cells_[index]; }
  // The page of a cell index (which may lie outside the document).
  int64_t PageOfCell(size_t index) const;

  // A handle on page n's view, or an empty one when n is outside the cells.
  PageViewHandle Lookup(int64_t page) const;

  // Every page view of the grid, in cell order.
  template <class Visit>
  void ForEachPageView(Visit&& visit) const {
    for (const PageViewHandle& cell : cells_) {
      if (cell) visit(*cell);
    }
  }

 private:
  PageGridShape shape_;
  IntRect range_;
  HeapVector<PageViewHandle> cells_;
};

// Sets the first page view of the grid that waits (state 1) to claimed (state 2): true when
// there was one. Claiming and testing never yield, so one job claims a page view.
bool ClaimWaitingPage(const PageViewGrid& grid);

}  // namespace scryva
