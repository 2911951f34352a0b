// The grid, the zoom and the scroll-bar iteration of a relayout.

#include "viewer/layout/compute_layout.h"

#include <algorithm>

#include "runtime/fixed_rect.h"
#include "viewer/document/page_table.h"
#include "viewer/layout/layout_arithmetic.h"

namespace scryva {

namespace {

// In the continuous mode the fit depends on the largest page read so far, which grows as the
// layout reads pages. A layout restarts its scroll-bar choice when it grew, at most this many
// times: every restart reads only pages the window shows, but the bound keeps the work bounded
// whatever a document's pages do.
constexpr int kLargestSizeRestarts = 16;

}  // namespace

Fixed LayoutPixelLimit() { return FixedMul(0x7FFF0000, 0xE666); }

PixelSize UsableViewSize(const PageLayout& layout) {
  const ViewParams& p = layout.params;
  int64_t width = p.window_width;
  int64_t height = p.window_height;
  if (p.vertical_bar_mode != kBarNever && layout.vertical_bar_shown) width -= p.vertical_bar_width;
  if (p.horizontal_bar_mode != kBarNever && layout.horizontal_bar_shown) {
    height -= p.horizontal_bar_height;
  }
  return {static_cast<int32_t>(std::max<int64_t>(width, 0)),
          static_cast<int32_t>(std::max<int64_t>(height, 0))};
}

int64_t LayoutGaps(const PageLayout& layout, int64_t n) {
  return layout.IsReflowMode() ? 6 * n : 6 * n + 6;
}

void ChooseGridShape(PageLayout& layout) {
  const int64_t n = layout.page_count;
  // A position beyond the document shows its nearest page.
  const int64_t p =
      std::clamp<int64_t>(layout.params.position.page, 0, std::max<int64_t>(n - 1, 0));
  int64_t first = p;
  int64_t columns = 1;
  int64_t rows = 1;
  switch (layout.params.layout_mode) {
    case kLayoutFacing:
      if (n != 1) {
        first = p / 2 * 2;
        columns = 2;
      } else {
        first = 0;
      }
      break;
    case kLayoutFacingCover:
      first = n <= 2 ? 0 : (p + 1) / 2 * 2 - 1;
      columns = n == 1 ? 1 : 2;
      break;
    case kLayoutContinuous:
    case kLayoutReflowContinuous:
    case kLayoutReflowScreensContinuous:
      first = 0;
      // A document without pages still has one (empty) cell to lay out.
      rows = std::max<int64_t>(n, 1);
      break;
    default:
      break;
  }
  layout.first_page = static_cast<int32_t>(first);
  layout.columns = static_cast<int32_t>(columns);
  layout.rows = static_cast<int32_t>(rows);
}

PointSize RotatedPageSize(PageTable& table, int64_t page, bool load) {
  const int64_t last = std::max<int64_t>(table.PageCount() - 1, 0);
  const auto n = static_cast<int32_t>(std::clamp<int64_t>(page, 0, last));
  const PageGeometry g = table.GetPageGeometry(n, load);
  const int32_t turn = NormalizeDegrees(int64_t{g.rotate} + table.view_rotation);
  const FixedRect r = RotateRectQuarterTurn(turn, FixedRect{g.x0, g.y0, g.x1, g.y1});
  const auto size = [](Fixed low, Fixed high) {
    return static_cast<Fixed>(std::clamp<int64_t>(int64_t{high} - low, 0, kFixedMax));
  };
  return {size(r.x0, r.x1), size(r.y0, r.y1)};
}

WideFixed RowPagesWidth(const PageLayout& layout, PageTable& table, int32_t row, bool load) {
  WideFixed sum;
  const int64_t first = int64_t{layout.first_page} + int64_t{row} * layout.columns;
  for (int64_t page = first; page < first + layout.columns; ++page) {
    WideFixedAdd(sum, WideFixedFromFixed(RotatedPageSize(table, page, load).width));
  }
  return sum;
}

namespace {

Fixed FitZoom(int64_t available, const WideFixed& extent, Fixed factor) {
  WideFixed smallest = extent;
  WideFixedMulFixed(smallest, kSmallestScale);
  WideFixedMulFixed(smallest, factor);
  if (!WideFixedLessEqual(smallest, WideFixed{available, 0})) return kSmallestScale;
  const int64_t whole = std::min<int64_t>(WideFixedCeil(extent), 0x7FFF);
  return FixedDiv64(available << 16, whole * factor);
}

}  // namespace

Fixed FitZoomForWidth(const PageLayout& layout, int64_t available, const WideFixed& page_width) {
  return FitZoom(available, page_width, layout.params.x_factor);
}

Fixed FitZoomForHeight(const PageLayout& layout, int64_t available,
                       const WideFixed& page_height) {
  return FitZoom(available, page_height, layout.params.y_factor);
}

PageGeometry GetLayoutPageGeometry(PageTable& table, const PageLayout& layout, int64_t page,
                                   bool load) {
  const auto n = static_cast<int32_t>(std::clamp<int64_t>(page, 0, INT32_MAX));
  PageGeometry g = table.GetPageGeometry(n, load);
  const Fixed limit = LayoutPixelLimit();
  const Fixed dx = FixedDiv(limit, FixedMulSaturated(layout.params.x_factor, layout.scale));
  const Fixed dy = FixedDiv(limit, FixedMulSaturated(layout.params.y_factor, layout.scale));
  const FixedRect box =
      IntersectRect(FixedRect{g.x0, g.y0, g.x1, g.y1}, FixedRect{-dx, -dy, dx, dy});
  g.x0 = box.x0;
  g.y0 = box.y0;
  g.x1 = box.x1;
  g.y1 = box.y1;
  return g;
}

void LayoutPageGrid(PageLayout& layout, PageTable& table, bool load) {
  const ViewParams& params = layout.params;
  const int64_t last_cell = int64_t{layout.first_page} + int64_t{layout.rows} * layout.columns - 1;
  layout.anchor_page = static_cast<int32_t>(
      std::clamp<int64_t>(params.position.page, layout.first_page, last_cell));
  const auto anchor_row = static_cast<int32_t>((int64_t{layout.anchor_page} - layout.first_page) /
                                               std::max(layout.columns, 1));
  const PointSize size = RotatedPageSize(table, layout.anchor_page, load);
  const PixelSize view = UsableViewSize(layout);
  const int64_t fit_width = view.width - LayoutGaps(layout, layout.columns) - 1;
  const int64_t fit_height = view.height - LayoutGaps(layout, 1) - 1;

  // The width the fit modes fit: the anchor page's, the spread's, or in the continuous mode
  // the widest page read so far (with fit page, at least the anchor page's).
  const auto width_to_fit = [&](bool fit_page) {
    switch (params.layout_mode) {
      case kLayoutFacing:
      case kLayoutFacingCover:
        return RowPagesWidth(layout, table, anchor_row, load);
      case kLayoutContinuous:
        return WideFixedFromFixed(fit_page ? std::max(size.width, table.largest_page_width)
                                           : table.largest_page_width);
      default:
        return WideFixedFromFixed(size.width);
    }
  };
  Fixed scale = params.explicit_scale;
  switch (params.zoom_mode) {
    case kZoomFitWidth:
      scale = FitZoomForWidth(layout, fit_width, width_to_fit(false));
      break;
    case kZoomFitHeight:
      scale = FitZoomForHeight(layout, fit_height, WideFixedFromFixed(size.height));
      break;
    case kZoomFitPage:
      scale = std::min(FitZoomForWidth(layout, fit_width, width_to_fit(true)),
                       FitZoomForHeight(layout, fit_height, WideFixedFromFixed(size.height)));
      break;
    default:
      break;
  }
  scale = std::clamp(scale, kSmallestScale, kLargestScale);

  // No point of the anchor page may lie farther from its origin than the 16.16 range of
  // device pixels allows, with a tenth to spare.
  const PageGeometry g = table.GetPageGeometry(layout.anchor_page, load);
  const Fixed mx = std::max(FixedAbs(g.x0), FixedAbs(g.x1));
  const Fixed my = std::max(FixedAbs(g.y0), FixedAbs(g.y1));
  const Fixed limit = LayoutPixelLimit();
  scale = std::min({scale, FixedDiv(limit, FixedMulSaturated(mx, params.x_factor)),
                    FixedDiv(limit, FixedMulSaturated(my, params.y_factor))});
  layout.scale = scale;
}

void ComputeLayout(PageTable& table, LayoutReflowSource* reflow, const ViewParams& params,
                   PageLayout& layout, bool load) {
  layout.params = LayoutFrameParams(params);
  layout.page_count = table.PageCount();
  ChooseGridShape(layout);
  const ViewParams& p = layout.params;
  const bool continuous = p.layout_mode == kLayoutContinuous;

  // A bar once shown stays shown within one layout, so the loop ends after at most three
  // passes (plus the bounded restarts of the continuous mode).
  bool horizontal = p.horizontal_bar_mode == kBarAlways;
  bool vertical = p.vertical_bar_mode == kBarAlways;
  Fixed largest_width = table.largest_page_width;
  Fixed largest_height = table.largest_page_height;
  int restarts = 0;
  while (true) {
    if (continuous && restarts < kLargestSizeRestarts &&
        (largest_width != table.largest_page_width ||
         largest_height != table.largest_page_height)) {
      horizontal = p.horizontal_bar_mode == kBarAlways;
      vertical = p.vertical_bar_mode == kBarAlways;
      largest_width = table.largest_page_width;
      largest_height = table.largest_page_height;
      ++restarts;
    }
    layout.column_ends.Clear();
    layout.row_ends.Clear();
    layout.slots.Clear();
    layout.horizontal_bar_shown = horizontal;
    layout.vertical_bar_shown = vertical;
    LayoutPageGrid(layout, table, load);
    LayoutPageSlots(layout, table, reflow, load);
    const WideRect& e = layout.extent;
    const WideRect& v = layout.view_rect;
    bool added = false;
    if (!horizontal && p.horizontal_bar_mode != kBarNever && e.x1 - e.x0 > v.x1 - v.x0) {
      horizontal = true;
      added = true;
    }
    if (!vertical && p.vertical_bar_mode != kBarNever && e.y1 - e.y0 > v.y1 - v.y0) {
      vertical = true;
      added = true;
    }
    if (!added) break;
  }
  layout.view_transform = ViewTransform::ForRect(p.layout_rotation, layout.extent);
}

}  // namespace scryva
