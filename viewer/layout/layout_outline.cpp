// Growing the laid-out range of a layout, estimating the extent of what is not laid out, moving
// the whole layout, and the summary of the pages the view shows.

#include <algorithm>

#include "runtime/fixed.h"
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

// The sizes of the cells that are not laid out on the two sides of one axis.
struct HiddenSizes {
  int64_t before = 0;
  int64_t after = 0;
};

// What one axis knows when its hidden sides are estimated: the cells not laid out before and
// after the laid-out ones, and the laid-out lengths between them and the view.
struct AxisSides {
  int64_t hidden_before;
  int64_t hidden_after;
  int64_t view_size;
  int64_t laid_out_before;  // from the first laid-out cell to the view
  int64_t laid_out_after;   // from the view to the end of the last laid-out cell
  int64_t laid_out_size;
  int64_t laid_out_count;
};

// A cell never counts less than 5 pixels.
int64_t AtLeastSmallestCells(int64_t size, int64_t hidden) {
  return hidden <= 0 ? 0 : std::max(size, 5 * hidden);
}

// Without a dropped thumb: the laid-out cells' average size.
HiddenSizes AverageHidden(const AxisSides& a) {
  const int64_t m = std::max<int64_t>(a.laid_out_count, 1);
  const auto average = [&](int64_t hidden) {
    return hidden <= 0 ? 0 : (hidden * a.laid_out_size + m - 1) / m;
  };
  return {average(a.hidden_before), average(a.hidden_after)};
}

int64_t ViewTimes(int64_t view_size, Fixed ratio) {
  WideFixed product{view_size, 0};
  WideFixedMulFixed(product, ratio);
  return WideFixedRound(product);
}

// A scroll-bar thumb dropped at {start, end} asks for the view to stand at that fraction: all
// that lies before the view is then view x start / (end - start), all after it view x (1 -
// end) / (end - start). The hidden cells are those lengths less the laid-out part between them
// and the view, which may be far more than a view where pages differ in size.
//
// A side whose cells are all laid out has its own length, and hidden cells are at least their
// smallest size. Where that makes a side longer (or a whole side shorter) than the fraction
// asks, the other side follows so that what lies before the view is still `start` of the
// whole: the thumb's top stands at that share of its track, so the thumb stays where it was
// dropped (its length gives way).
HiddenSizes FractionHidden(const AxisSides& a, const FractionPair& f) {
  __extension__ using Int128 = __int128;
  const Fixed span = FixedSubSaturated(f.end, f.start);
  const int64_t want_before = ViewTimes(a.view_size, FixedDiv(f.start, span));
  const int64_t want_after =
      ViewTimes(a.view_size, FixedDiv(FixedSubSaturated(kFixedOne, f.end), span));
  const int64_t laid_before = std::max<int64_t>(a.laid_out_before, 0);
  const int64_t laid_after = std::max<int64_t>(a.laid_out_after, 0);
  const int64_t view = std::max<int64_t>(a.view_size, 0);
  // The shortest each whole side can be.
  const Int128 least_before = Int128{laid_before} + AtLeastSmallestCells(0, a.hidden_before);
  const Int128 least_after = Int128{laid_after} + AtLeastSmallestCells(0, a.hidden_after);
  // Never more than half the 64-bit range, so that the extent's edges stay within it.
  const auto hidden_part = [](Int128 whole, Int128 least, int64_t laid, int64_t hidden) {
    if (hidden <= 0) return int64_t{0};
    return static_cast<int64_t>(std::min<Int128>(std::max(whole, least) - laid, INT64_MAX / 2));
  };
  Int128 before = want_before;
  Int128 after = want_after;
  const Int128 s = std::clamp<Fixed>(f.start, 0, kFixedOne);
  const Int128 rest = kFixedOne - s;  // 1 - start
  if (s > 0 && rest > 0) {
    // On the line before = start x (before + view + after), each side from the other.
    const auto before_for = [&](Int128 whole_after) { return s * (view + whole_after) / rest; };
    const auto after_for = [&](Int128 whole_before) { return whole_before * rest / s - view; };
    if (a.hidden_after <= 0) {
      before = before_for(laid_after);
    } else if (a.hidden_before <= 0) {
      // Nothing at all before the view puts the thumb at the top whatever follows.
      after = laid_before > 0 ? after_for(laid_before) : Int128{want_after};
    } else {
      after = std::max({Int128{want_after}, least_after, after_for(least_before)});
      before = before_for(after);
    }
  }
  return {hidden_part(before, least_before, laid_before, a.hidden_before),
          hidden_part(after, least_after, laid_after, a.hidden_after)};
}

HiddenSizes EstimateHidden(const AxisSides& a, const std::optional<FractionPair>& fractions) {
  return fractions ? FractionHidden(a, *fractions) : AverageHidden(a);
}

HiddenSizes HiddenColumns(const PageLayout& l) {
  const AxisSides sides{l.slot_range.x0,
                        int64_t{l.columns} - l.slot_range.x1,
                        l.view_rect.x1 - l.view_rect.x0,
                        l.view_rect.x0 - l.visible_start_x,
                        l.visible_end_x - l.view_rect.x1,
                        l.visible_end_x - l.visible_start_x,
                        l.slot_range.x1 - l.slot_range.x0};
  return EstimateHidden(sides, l.params.position.horizontal_fractions);
}

HiddenSizes HiddenRows(const PageLayout& l) {
  const AxisSides sides{l.slot_range.y0,
                        int64_t{l.rows} - l.slot_range.y1,
                        l.view_rect.y1 - l.view_rect.y0,
                        l.view_rect.y0 - l.visible_start_y,
                        l.visible_end_y - l.view_rect.y1,
                        l.visible_end_y - l.visible_start_y,
                        l.slot_range.y1 - l.slot_range.y0};
  return EstimateHidden(sides, l.params.position.vertical_fractions);
}

}  // namespace

void PageLayout::EstimateExtentLeft() { extent.x0 = visible_start_x - HiddenColumns(*this).before; }

void PageLayout::EstimateExtentRight() { extent.x1 = visible_end_x + HiddenColumns(*this).after; }

void PageLayout::EstimateExtentTop() { extent.y0 = visible_start_y - HiddenRows(*this).before; }

void PageLayout::EstimateExtentBottom() { extent.y1 = visible_end_y + HiddenRows(*this).after; }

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
