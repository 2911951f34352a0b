// Growing the laid-out range of a layout, estimating the extent of what is not laid out, moving
// the whole layout, and the summary of the pages the view shows.

#include <algorithm>

#include "runtime/wide_fixed.h"
#include "viewer/layout/layout_arithmetic.h"
#include "viewer/layout/page_layout.h"

namespace scryva {

namespace {

// Room for `extra` more slots with the vector's own growth step, so that adding rows one at a
// time costs amortised constant time rather than a copy of every slot each time.
void ReserveSlots(HeapVector<PageSlot>& slots, size_t extra) {
  if (slots.Size() + extra > slots.Capacity()) {
    slots.Reserve(
        std::max(slots.Size() + extra, HeapVector<PageSlot>::GrownCapacity(slots.Size())));
  }
}

}  // namespace

void PageLayout::AddColumnLeft(int64_t width) {
  column_ends.PushFront(visible_start_x);
  --slot_range.x0;
  visible_start_x -= width;
  extent.x0 -= width;
  const size_t per_row = static_cast<size_t>(slot_range.x1 - slot_range.x0);
  for (int32_t row = slot_range.y0; row < slot_range.y1; ++row) {
    slots.Insert(static_cast<size_t>(row - slot_range.y0) * per_row, PageSlot{});
  }
}

void PageLayout::AddColumnRight(int64_t width) {
  column_ends.PushBack(visible_end_x + width);
  ++slot_range.x1;
  visible_end_x += width;
  extent.x1 += width;
  const size_t per_row = static_cast<size_t>(slot_range.x1 - slot_range.x0);
  for (int32_t row = slot_range.y0; row < slot_range.y1; ++row) {
    slots.Insert(static_cast<size_t>(row - slot_range.y0) * per_row + per_row - 1, PageSlot{});
  }
}

void PageLayout::AddRowsTop(int32_t count) {
  row_ends.InsertCopies(0, static_cast<size_t>(count), visible_start_y);
  slot_range.y0 -= count;
  const auto per_row = static_cast<size_t>(slot_range.x1 - slot_range.x0);
  slots.InsertCopies(0, per_row * static_cast<size_t>(count), PageSlot{});
}

void PageLayout::DropRowsTop(int32_t count) {
  row_ends.EraseRange(0, static_cast<size_t>(count));
  slot_range.y0 += count;
  const auto per_row = static_cast<size_t>(slot_range.x1 - slot_range.x0);
  ErasePageSlotRange(slots, 0, per_row * static_cast<size_t>(count));
}

void PageLayout::AddRowBottom(int64_t height) {
  row_ends.PushBack(visible_end_y + height);
  ++slot_range.y1;
  visible_end_y += height;
  extent.y1 += height;
  const auto per_row = static_cast<size_t>(slot_range.x1 - slot_range.x0);
  ReserveSlots(slots, per_row);
  for (size_t i = 0; i < per_row; ++i) slots.EmplaceBack();
}

namespace {

// The size of `hidden` columns (rows) that are not laid out. A scroll-bar thumb dropped at
// {start, end} asks for the view to stand at that fraction: the hidden part before the view is
// then view x start / (end - start), here x `ratio`; without fractions, the laid-out cells'
// average size. Never below 5 pixels a cell.
int64_t EstimateHidden(int64_t hidden, const std::optional<Fixed>& ratio, int64_t view_size,
                       int64_t laid_out_size, int64_t laid_out_count) {
  if (hidden <= 0) return 0;
  if (ratio) {
    WideFixed estimate{view_size, 0};
    WideFixedMulFixed(estimate, *ratio);
    return std::max(WideFixedRound(estimate), 5 * hidden);
  }
  const int64_t m = std::max<int64_t>(laid_out_count, 1);
  return (hidden * laid_out_size + m - 1) / m;
}

std::optional<Fixed> LeadingRatio(const std::optional<FractionPair>& f) {
  if (!f) return std::nullopt;
  return FixedDiv(f->start, FixedSubSaturated(f->end, f->start));
}

std::optional<Fixed> TrailingRatio(const std::optional<FractionPair>& f) {
  if (!f) return std::nullopt;
  return FixedDiv(FixedSubSaturated(kFixedOne, f->end), FixedSubSaturated(f->end, f->start));
}

}  // namespace

void PageLayout::EstimateExtentLeft() {
  extent.x0 = visible_start_x -
              EstimateHidden(slot_range.x0, LeadingRatio(params.position.horizontal_fractions),
                             view_rect.x1 - view_rect.x0, visible_end_x - visible_start_x,
                             slot_range.x1 - slot_range.x0);
}

void PageLayout::EstimateExtentRight() {
  extent.x1 = visible_end_x +
              EstimateHidden(int64_t{columns} - slot_range.x1,
                             TrailingRatio(params.position.horizontal_fractions),
                             view_rect.x1 - view_rect.x0, visible_end_x - visible_start_x,
                             slot_range.x1 - slot_range.x0);
}

void PageLayout::EstimateExtentTop() {
  extent.y0 = visible_start_y -
              EstimateHidden(slot_range.y0, LeadingRatio(params.position.vertical_fractions),
                             view_rect.y1 - view_rect.y0, visible_end_y - visible_start_y,
                             slot_range.y1 - slot_range.y0);
}

void PageLayout::EstimateExtentBottom() {
  extent.y1 = visible_end_y +
              EstimateHidden(int64_t{rows} - slot_range.y1,
                             TrailingRatio(params.position.vertical_fractions),
                             view_rect.y1 - view_rect.y0, visible_end_y - visible_start_y,
                             slot_range.y1 - slot_range.y0);
}

void PageLayout::TranslateLayout(int64_t dx, int64_t dy) {
  extent = TranslateWideRect(extent, dx, dy);
  view_rect = TranslateWideRect(view_rect, dx, dy);
  visible_start_x += dx;
  visible_end_x += dx;
  visible_start_y += dy;
  visible_end_y += dy;
  for (int64_t& end : column_ends) end += dx;
  for (int64_t& end : row_ends) end += dy;
}

void PageLayout::SummariseVisiblePages() {
  first_visible_page = -1;
  top_page = -1;
  current_page = -1;
  last_visible_page = -1;
  int64_t best_area = 0;
  int64_t best_top = 0;
  for (int64_t row = slot_range.y0; row < slot_range.y1; ++row) {
    for (int64_t column = slot_range.x0; column < slot_range.x1; ++column) {
      const int64_t page = int64_t{first_page} + row * columns + column;
      if (page < 0 || page >= page_count) continue;
      const WideRect p = PageRect(page);
      const WideRect shown = IntersectRect64(p, view_rect);
      if (IsEmptyRect64(shown)) continue;
      const auto index = static_cast<int32_t>(page);
      if (first_visible_page < 0) first_visible_page = index;
      last_visible_page = index;
      const int64_t area = (shown.x1 - shown.x0) * (shown.y1 - shown.y0);
      if (current_page < 0 || area > best_area) {
        current_page = index;
        best_area = area;
      }
      if (p.y0 >= view_rect.y0 && (top_page < 0 || p.y0 < best_top)) {
        top_page = index;
        best_top = p.y0;
      }
    }
  }
  const auto clamp_page = [this](int64_t page) {
    if (page_count <= 0) return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(page, 0, page_count - 1));
  };
  if (first_visible_page < 0) {
    first_visible_page = clamp_page(int64_t{first_page} + int64_t{slot_range.y0} * columns +
                                    slot_range.x0);
    last_visible_page = clamp_page(int64_t{first_page} +
                                   int64_t{columns} * (slot_range.y1 - 1) + slot_range.x1 - 1);
  }
  if (top_page < 0) top_page = first_visible_page;
  if (current_page < 0) current_page = first_visible_page;
}

int32_t PageLayout::PixelHeight(Fixed points, bool& unknown) const {
  constexpr Fixed kNotKnown = -kFixedOne;
  if (points == kNotKnown) {
    unknown = true;
    return static_cast<int32_t>(
        std::clamp<int64_t>(view_rect.y1 - view_rect.y0 + 1, 0, INT32_MAX));
  }
  bool overflow = false;
  Fixed p = FixedMulChecked(points, FixedMul(scale, params.y_factor), overflow);
  if (overflow) {
    p = static_cast<Fixed>(std::clamp<int64_t>(
        0x7FFF0000 - (int64_t{params.window_width} << 16), kFixedMin, kFixedMax));
  }
  if (p >= 0x7FFF8000) return 0x8000;
  return std::max((p + 0x8000) >> 16, 0);
}

}  // namespace scryva
