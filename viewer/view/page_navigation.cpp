#include "viewer/view/page_navigation.h"

#include <algorithm>
#include <optional>

#include "runtime/engine_error.h"
#include "runtime/fixed_matrix.h"
#include "viewer/document/page_table.h"
#include "viewer/layout/layout_arithmetic.h"
#include "viewer/pages/view_state.h"

namespace scryva {
namespace {

// The view's left edge as an offset from the origin of the cell of `page`, in 16.16 layout
// units: the horizontal part of a position that keeps the view where it is across a turn.
Fixed ViewLeftInCell(const PageLayout& layout, int32_t page) {
  if (!layout.IsPageVisible(page)) return 0;
  const WideRect p = layout.PageRect(page);
  const int64_t offset = layout.view_rect.x0 - p.x0 + layout.PageSlotOrigin(page).x;
  return static_cast<Fixed>(std::clamp<int64_t>(offset, -32'767, 32'767) * 65'536);
}

}  // namespace

TurnGroup TurnGroupOf(int32_t layout_mode) {
  switch (layout_mode) {
    case kLayoutSinglePage:
    case kLayoutReflowPage:
    case kLayoutReflowScreens:
      return TurnGroup::kSinglePage;
    case kLayoutFacing:
    case kLayoutFacingCover:
      return TurnGroup::kTwoPages;
    default:
      return TurnGroup::kContinuous;
  }
}

void SetPendingPosition(ViewState& state, const ViewPosition& position) {
  state.view.params.position = position;
  state.view.layout_dirty = true;
}

void GoToPage(ViewState& state, int32_t page, bool skip) {
  const PageLayout& layout = state.Layout();
  if (page < 0 || page >= state.Table().PageCount()) return;
  if (skip && page == layout.current_page) return;
  const bool single_page = state.view.params.layout_mode == kLayoutSinglePage;
  ViewPosition position;
  position.page = page;
  position.kind = ViewPosition::kCellOffset;
  position.y = 0;
  // The left edge stays at the same distance from the page's left edge, measured in layout
  // units: taking it in the page's own space would mix points with pixels once zoomed.
  position.x = single_page ? ViewLeftInCell(layout, layout.first_visible_page) : 0;
  PixelPoint origin{0, 0};
  if (layout.IsPageInGrid(layout.current_page) && !layout.slots.IsEmpty()) {
    origin = layout.PageSlotOrigin(layout.current_page);
  }
  if (single_page) origin.x = 0;
  const PixelSize extent = layout.PixelExtent();
  const WidePoint turned = RotatePointInExtent({origin.x, origin.y}, layout.params.layout_rotation,
                                               extent.width, extent.height);
  position.window_x = LowWord(turned.x);
  position.window_y = LowWord(turned.y);
  SetPendingPosition(state, position);
}

void NextPage(ViewState& state) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  const int64_t count = layout.page_count;
  int64_t target = 0;
  bool skip = true;
  switch (TurnGroupOf(layout.params.layout_mode)) {
    case TurnGroup::kSinglePage:
      target = std::min<int64_t>(int64_t{layout.first_page} + 1, count - 1);
      break;
    case TurnGroup::kTwoPages: {
      const int64_t right = int64_t{layout.first_page} + 1;
      if (right < count && right != layout.current_page && !PageFitsAcrossView(layout, right)) {
        target = right;
      } else if (layout.first_page >= count - 2) {
        return;
      } else {
        target = int64_t{layout.first_page} + 2;
      }
      break;
    }
    case TurnGroup::kContinuous: {
      // Reflowed pages turn from the page the reader is on, the one at the window's top,
      // though the next may already begin below it; printed pages from the first page whose
      // top shows.
      const int64_t from = layout.IsReflowMode() ? ReflowReadingPage(layout) : layout.top_page;
      // With the last page at the top there is no next page: going to that page again would
      // scroll back up to its top.
      if (from + 1 > count - 1) return;
      target = from + 1;
      skip = false;
      break;
    }
  }
  GoToPage(state, static_cast<int32_t>(target), skip);
}

void PreviousPage(ViewState& state) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  int64_t target = 0;
  bool skip = true;
  switch (TurnGroupOf(layout.params.layout_mode)) {
    case TurnGroup::kSinglePage:
      target = std::max<int64_t>(int64_t{layout.first_page} - 1, 0);
      break;
    case TurnGroup::kTwoPages: {
      const int64_t left = layout.first_page;
      if (left >= 0 && left != layout.current_page && !PageFitsAcrossView(layout, left)) {
        target = left;
      } else if (left <= 0) {
        return;
      } else {
        target = left - 1;
      }
      break;
    }
    case TurnGroup::kContinuous: {
      const int32_t from =
          layout.IsReflowMode() ? ReflowReadingPage(layout) : layout.current_page;
      target = std::max<int64_t>(int64_t{from} - 1, 0);
      while (target > 0 && PageFitsAlongView(layout, target)) --target;
      skip = false;
      break;
    }
  }
  GoToPage(state, static_cast<int32_t>(target), skip);
}

void GoToFirstPage(ViewState& state) { GoToPage(state, 0, true); }

void GoToLastPage(ViewState& state) { GoToPage(state, state.Table().PageCount() - 1, true); }

void EnsurePageInLayout(ViewState& state, int32_t page, bool force) {
  state.UpdateLayout(force);
  if (state.Layout().IsPageVisible(page)) return;
  GoToPage(state, page, true);
  state.UpdateLayout(force);
}

FixedPoint ScrollToPagePoint(ViewState& state, const FixedPoint& point, int32_t page) {
  GoToPage(state, page, true);
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  if (!layout.IsPageVisible(page)) return point;
  const FixedMatrix matrix = layout.SlotOfPage(page).matrix;
  const FixedPoint device = TransformPointSaturated(matrix, point);
  const PixelPoint origin = layout.PageSlotOrigin(page);
  const auto lowest = [](int32_t margin) {
    return static_cast<Fixed>(std::max<int64_t>(-int64_t{margin} * 65'536, kFixedMin));
  };
  const FixedPoint clamped{std::max(device.x, lowest(origin.x)),
                           std::max(device.y, lowest(origin.y))};
  const std::optional<FixedMatrix> inverse = InvertMatrix(matrix);
  if (!inverse) ThrowRuntimeError(state.Context(), kMalformed);
  return TransformPoint(*inverse, clamped);
}

}  // namespace scryva
