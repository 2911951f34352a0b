#include "viewer/pages/page_view_grid.h"

#include <utility>

namespace scryva {

PageViewGrid::PageViewGrid(EngineContext& ctx, const PageGridShape& shape, const IntRect& range)
    : shape_(shape), range_(range), cells_(ctx) {
  if (RectIsEmpty(range)) {
    range_ = {range.x0, range.y0, range.x0, range.y0};
    return;
  }
  const size_t count = static_cast<size_t>(int64_t{range.x1} - range.x0) *
                       static_cast<size_t>(int64_t{range.y1} - range.y0);
  cells_.Resize(count);
}

void PageViewGrid::Swap(PageViewGrid& other) noexcept {
  std::swap(shape_, other.shape_);
  std::swap(range_, other.range_);
  cells_.Swap(other.cells_);
}

int64_t PageViewGrid::PageOfCell(size_t index) const {
  const int64_t columns = int64_t{range_.x1} - range_.x0;
  const int64_t row = range_.y0 + static_cast<int64_t>(index) / columns;
  const int64_t column = range_.x0 + static_cast<int64_t>(index) % columns;
  return shape_.first_page + row * shape_.pages_per_row + column;
}

PageViewHandle PageViewGrid::Lookup(int64_t page) const {
  if (shape_.pages_per_row <= 0 || cells_.IsEmpty()) return {};
  const int64_t offset = page - shape_.first_page;
  if (offset < 0 || offset >= int64_t{shape_.rows} * shape_.pages_per_row) return {};
  const int64_t row = offset / shape_.pages_per_row;
  const int64_t column = offset % shape_.pages_per_row;
  if (column < range_.x0 || column >= range_.x1 || row < range_.y0 || row >= range_.y1) return {};
  const int64_t index = (row - range_.y0) * (int64_t{range_.x1} - range_.x0) + (column - range_.x0);
  return cells_[static_cast<size_t>(index)];
}

bool ClaimWaitingPage(const PageViewGrid& grid) {
  for (size_t i = 0; i < grid.CellCount(); ++i) {
    const PageViewHandle& cell = grid.Cell(i);
    if (cell && cell->State() == kPageViewWaiting) {
      cell->SetState(false, kPageViewClaimed);
      return true;
    }
  }
  return false;
}

}  // namespace scryva
