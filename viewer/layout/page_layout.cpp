// The page layout record, the margins and placement of pages in their cells, and the grid
// queries.

#include "viewer/layout/page_layout.h"

#include <algorithm>
#include <utility>

#include "runtime/engine_context.h"

namespace scryva {

PageLayout::PageLayout(EngineContext& ctx, const ViewParams& view_params, int32_t pages)
    : params(view_params),
      page_count(pages),
      column_ends(ctx),
      row_ends(ctx),
      slots(ctx),
      ctx_(&ctx) {}

void PageLayout::Swap(PageLayout& other) noexcept {
  using std::swap;
  swap(params, other.params);
  swap(page_count, other.page_count);
  swap(first_page, other.first_page);
  swap(columns, other.columns);
  swap(rows, other.rows);
  swap(anchor_page, other.anchor_page);
  swap(scale, other.scale);
  swap(extent, other.extent);
  swap(horizontal_bar_shown, other.horizontal_bar_shown);
  swap(vertical_bar_shown, other.vertical_bar_shown);
  swap(view_rect, other.view_rect);
  swap(slot_range, other.slot_range);
  swap(visible_start_x, other.visible_start_x);
  swap(visible_start_y, other.visible_start_y);
  swap(visible_end_x, other.visible_end_x);
  swap(visible_end_y, other.visible_end_y);
  column_ends.Swap(other.column_ends);
  row_ends.Swap(other.row_ends);
  slots.Swap(other.slots);
  swap(first_visible_page, other.first_visible_page);
  swap(top_page, other.top_page);
  swap(current_page, other.current_page);
  swap(last_visible_page, other.last_visible_page);
  swap(reflow_width, other.reflow_width);
  swap(reflow_height, other.reflow_height);
  swap(view_transform, other.view_transform);
}

// --- Margins: 6 pixels around the document and 3 on each side between pages; a reflowed page
// keeps 3 all round; a plain page among reflowed ones sits flush, 3 from the window's sides.

int32_t PageLayout::LeftMargin(int32_t column, bool has_placement) const {
  if (!IsReflowMode()) return column == 0 ? 6 : 3;
  if (has_placement) return 3;
  return column == 0 ? 3 : 0;
}

int32_t PageLayout::RightMargin(int32_t column, bool has_placement) const {
  const bool last = column == columns - 1;
  if (!IsReflowMode()) return last ? 6 : 3;
  if (has_placement) return 3;
  return last ? 3 : 0;
}

int32_t PageLayout::TopMargin(int32_t row, bool has_placement) const {
  if (!IsReflowMode()) return row == 0 ? 6 : 3;
  if (has_placement) return 3;
  return row == 0 ? 0 : 1;
}

int32_t PageLayout::BottomMargin(int32_t row, bool has_placement) const {
  if (!IsReflowMode()) return row == rows - 1 ? 6 : 3;
  return has_placement ? 3 : 0;
}

int64_t PageLayout::PlaceInCellX(bool has_placement, int32_t column, int64_t start, int64_t end,
                                 int64_t width) const {
  if (columns > 1) {
    // Two facing pages meet at the gutter.
    if (column == 0) return end - RightMargin(column, has_placement) - width;
    if (column == columns - 1) return start + LeftMargin(column, has_placement);
  }
  return (start + end - width) / 2;
}

int64_t PageLayout::PlaceInCellY(bool has_placement, int32_t row, int64_t top, int64_t bottom,
                                 int64_t height) const {
  if (IsReflowMode() && !has_placement) return top + TopMargin(row, false);
  return (top + bottom - height) / 2;
}

WideRect PageLayout::PagePlacement(int32_t column, int32_t row, const WideRect& cell) const {
  const PageSlot& slot = SlotAt(column, row);
  const bool has_placement = slot.placement.has_value();
  int64_t x0 = 0;
  int64_t y0 = 0;
  const int64_t view_width = view_rect.x1 - view_rect.x0;
  if (has_placement) {
    // Reflowed text follows the window horizontally. A column kept wider than a tiny window
    // (at least 5 pixels) stays in its cell instead.
    const int64_t sides = LeftMargin(column, true) + RightMargin(column, true);
    x0 = slot.width + sides <= view_width
             ? PlaceInCellX(true, column, view_rect.x0, view_rect.x1, slot.width)
             : PlaceInCellX(true, column, cell.x0, cell.x1, slot.width);
    y0 = cell.y0 + TopMargin(row, true);
  } else {
    x0 = PlaceInCellX(false, column, cell.x0, cell.x1, slot.width);
    if (IsReflowMode()) {
      const int64_t sides = LeftMargin(column, false) + RightMargin(column, false);
      if (slot.width + sides <= view_width) {
        x0 = PlaceInCellX(false, column, view_rect.x0, view_rect.x1, slot.width);
      } else {
        const int64_t low = view_rect.x1 - sides - slot.width;
        const int64_t high = view_rect.x0 + LeftMargin(column, false);
        x0 = std::max(low, std::min(x0, high));
      }
    }
    y0 = PlaceInCellY(false, row, cell.y0, cell.y1, slot.height);
  }
  return {x0, y0, x0 + slot.width, y0 + slot.height};
}

// --- Grid queries.

GridCell CellOfPage(const PageLayout& layout, int64_t page) {
  if (layout.columns <= 0) return {};
  const int64_t offset = page - layout.first_page;
  return {offset % layout.columns, offset / layout.columns};
}

bool PageLayout::IsPageInGrid(int64_t page) const {
  return page >= first_page && page < int64_t{first_page} + int64_t{rows} * columns;
}

bool PageLayout::IsPageVisible(int64_t page) const {
  if (!IsPageInGrid(page)) return false;
  const GridCell cell = CellOfPage(*this, page);
  return cell.column >= slot_range.x0 && cell.column < slot_range.x1 &&
         cell.row >= slot_range.y0 && cell.row < slot_range.y1;
}

namespace {

// One axis of the grid: the laid-out range [first, after), its edges and entries, the extent
// and the number of cells.
struct Axis {
  int64_t first;
  int64_t after;
  int64_t start;
  int64_t end;
  const HeapVector<int64_t>& ends;
  int64_t extent_start;
  int64_t extent_end;
  int64_t count;
};

Axis ColumnAxis(const PageLayout& l) {
  return {l.slot_range.x0, l.slot_range.x1, l.visible_start_x, l.visible_end_x, l.column_ends,
          l.extent.x0,     l.extent.x1,     l.columns};
}

Axis RowAxis(const PageLayout& l) {
  return {l.slot_range.y0, l.slot_range.y1, l.visible_start_y, l.visible_end_y, l.row_ends,
          l.extent.y0,     l.extent.y1,     l.rows};
}

// The laid-out cells are exact; those before and after them are spread evenly over the
// estimated rest of the extent.
int64_t CellStart(const Axis& axis, int64_t index) {
  if (axis.ends.IsEmpty() || index == axis.first) return axis.start;
  if (index > axis.first && index <= axis.after) {
    return axis.ends[static_cast<size_t>(index - 1 - axis.first)];
  }
  if (index < axis.first) {
    return axis.extent_start + MulDiv64(index, axis.start - axis.extent_start, axis.first);
  }
  return axis.end +
         MulDiv64(index - axis.after, axis.extent_end - axis.end, axis.count - axis.after);
}

int32_t CellAt(const Axis& axis, int64_t v) {
  if (axis.ends.IsEmpty()) return 0;
  v = std::max(axis.extent_start, std::min(v, axis.extent_end - 1));
  if (v < axis.start) {
    const int64_t c = MulDiv64(v - axis.extent_start, axis.first, axis.start - axis.extent_start);
    const auto low_word = static_cast<int32_t>(static_cast<uint32_t>(c));
    return low_word < 0 ? 0 : low_word;
  }
  const int64_t last = axis.ends.Back();
  if (v < last) {
    for (size_t i = 0; i < axis.ends.Size(); ++i) {
      if (axis.ends[i] > v) return static_cast<int32_t>(axis.first + static_cast<int64_t>(i));
    }
    return 0;
  }
  const int64_t c =
      axis.after + MulDiv64(v - last, axis.count - axis.after, axis.extent_end - last);
  return static_cast<int32_t>(std::max<int64_t>(0, std::min(c, axis.count - 1)));
}

}  // namespace

int64_t PageLayout::ColumnStart(int64_t column) const {
  return CellStart(ColumnAxis(*this), column);
}

int64_t PageLayout::RowStart(int64_t row) const { return CellStart(RowAxis(*this), row); }

int32_t PageLayout::LayoutColumnAt(int64_t x) const { return CellAt(ColumnAxis(*this), x); }

int32_t PageLayout::LayoutRowAt(int64_t y) const { return CellAt(RowAxis(*this), y); }

WideRect PageLayout::CellRect(int64_t column, int64_t row) const {
  return {ColumnStart(column), RowStart(row), ColumnStart(column + 1), RowStart(row + 1)};
}

WideRect PageLayout::CellRectOfPage(int64_t page) const {
  if (!IsPageInGrid(page)) return {};
  const GridCell cell = CellOfPage(*this, page);
  return CellRect(cell.column, cell.row);
}

WideRect PageLayout::PageRect(int64_t page) const {
  if (!IsPageVisible(page)) return {};
  const GridCell cell = CellOfPage(*this, page);
  return PagePlacement(static_cast<int32_t>(cell.column), static_cast<int32_t>(cell.row),
                       CellRect(cell.column, cell.row));
}

void PageLayout::CellAndPageRect(int64_t page, WideRect& cell, WideRect& page_rect) const {
  if (!IsPageVisible(page)) {
    cell = {};
    page_rect = {};
    return;
  }
  const GridCell at = CellOfPage(*this, page);
  cell = CellRect(at.column, at.row);
  page_rect = PagePlacement(static_cast<int32_t>(at.column), static_cast<int32_t>(at.row), cell);
}

size_t PageLayout::SlotIndex(int64_t column, int64_t row) const {
  const int64_t c = std::clamp<int64_t>(column, slot_range.x0, slot_range.x1 - 1);
  const int64_t r = std::clamp<int64_t>(row, slot_range.y0, slot_range.y1 - 1);
  return static_cast<size_t>((r - slot_range.y0) * (slot_range.x1 - slot_range.x0) +
                             (c - slot_range.x0));
}

const PageSlot& PageLayout::SlotAt(int64_t column, int64_t row) const {
  return slots[SlotIndex(column, row)];
}

PageSlot& PageLayout::SlotAt(int64_t column, int64_t row) { return slots[SlotIndex(column, row)]; }

const PageSlot& PageLayout::SlotOfPage(int64_t page) const {
  const GridCell cell = CellOfPage(*this, page);
  return SlotAt(cell.column, cell.row);
}

int32_t PageLayout::PageAtViewPoint(const WidePoint& point) const {
  const WidePoint p = view_transform.UnmapPoint(point);
  const int64_t page =
      int64_t{first_page} + int64_t{LayoutRowAt(p.y)} * columns + LayoutColumnAt(p.x);
  return static_cast<int32_t>(std::clamp<int64_t>(page, INT32_MIN, INT32_MAX));
}

PixelPoint PageLayout::PageSlotOrigin(int64_t page) const {
  const GridCell cell = CellOfPage(*this, page);
  const bool has_placement = SlotAt(cell.column, cell.row).placement.has_value();
  return {LeftMargin(static_cast<int32_t>(cell.column), has_placement),
          TopMargin(static_cast<int32_t>(cell.row), has_placement)};
}

FixedMatrix PageLayout::SlotPageMatrix(int64_t page) const {
  return RotateMatrixAfter(view_transform.angle, SlotOfPage(page).matrix);
}

void PageLayout::PageToViewMatrix(int64_t page, FixedMatrix& matrix, WideRect& cell,
                                  WideRect& page_rect) const {
  PageRectsToView(page, cell, page_rect);
  matrix = SlotPageMatrix(page);
}

bool PageLayout::IsReflowedSlot(int64_t page) const {
  if (!IsPageVisible(page)) return false;
  const PageSlot& slot = SlotOfPage(page);
  return slot.placement.has_value() && !slot.provisional;
}

bool PageLayout::PageWithinViewX(int64_t page) const {
  const WideRect p = PageRect(page);
  return p.x0 >= view_rect.x0 && p.x1 <= view_rect.x1 && p.y1 >= view_rect.y0;
}

bool PageLayout::PageWithinViewY(int64_t page) const {
  const WideRect p = PageRect(page);
  return p.y0 >= view_rect.y0 && p.y1 <= view_rect.y1 && p.x1 >= view_rect.x0;
}

}  // namespace scryva
