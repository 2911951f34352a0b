// Questions about a computed layout: the page that represents an area, the view in a page's
// space, points and rectangles between page, layout and window, and what rendering and
// painting need of a slot.

#include <algorithm>

#include "runtime/engine_error.h"
#include "viewer/layout/layout_arithmetic.h"
#include "viewer/layout/page_layout.h"

namespace scryva {

namespace {

FixedMatrix InvertOrThrow(const PageLayout& layout, const FixedMatrix& m) {
  const std::optional<FixedMatrix> inverse = InvertMatrix(m);
  if (!inverse) ThrowRuntimeError(layout.Context(), kMalformed);
  return *inverse;
}

int32_t ClampToPages(const PageLayout& layout, int64_t page) {
  if (layout.page_count <= 0) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(page, 0, layout.page_count - 1));
}

WideRect LaidOutArea(const PageLayout& layout) {
  return {layout.visible_start_x, layout.visible_start_y, layout.visible_end_x,
          layout.visible_end_y};
}

}  // namespace

int32_t PageLayout::ReferencePage(const WideRect& r) const {
  if (!IsEmptyRect64(IntersectRect64(r, LaidOutArea(*this)))) {
    // The widest page wins: a page that spans the view represents it better than a narrow
    // neighbour that happens to cover more of it.
    int64_t best = -1;
    int64_t best_width = 0;
    for (int64_t row = slot_range.y0; row < slot_range.y1; ++row) {
      for (int64_t column = slot_range.x0; column < slot_range.x1; ++column) {
        const int64_t page = int64_t{first_page} + row * columns + column;
        if (page < 0 || page >= page_count || SlotAt(column, row).provisional) continue;
        const WideRect p = PageRect(page);
        if (IsEmptyRect64(IntersectRect64(r, p))) continue;
        if (best < 0 || p.x1 - p.x0 > best_width) {
          best = page;
          best_width = p.x1 - p.x0;
        }
      }
    }
    if (best >= 0) return static_cast<int32_t>(best);
  }
  int64_t page = int64_t{first_page} + int64_t{LayoutRowAt(r.y0)} * columns + LayoutColumnAt(r.x0);
  const int64_t below = page + columns;
  if (IsPageInGrid(below) && below < page_count && IsPageVisible(below)) page = below;
  return ClampToPages(*this, page);
}

FixedRect PageLayout::ViewRectInPageSpace(int64_t page) const {
  WideRect cell;
  WideRect p;
  CellAndPageRect(page, cell, p);
  const FixedRect relative{LowWordFixed(view_rect.x0 - p.x0), LowWordFixed(view_rect.y0 - p.y0),
                           LowWordFixed(view_rect.x1 - p.x0), LowWordFixed(view_rect.y1 - p.y0)};
  return TransformRectBounds(relative, InvertOrThrow(*this, SlotOfPage(page).matrix));
}

void PageLayout::ClampPointToSlots(const WidePoint& point, int32_t& page,
                                   FixedPoint& page_point) const {
  const int64_t column =
      std::clamp<int64_t>(LayoutColumnAt(point.x), slot_range.x0, slot_range.x1 - 1);
  const int64_t row = std::clamp<int64_t>(LayoutRowAt(point.y), slot_range.y0, slot_range.y1 - 1);
  page = ClampToPages(*this, int64_t{first_page} + row * columns + column);
  // The point stays where it is within the extent, so that a point below the last page maps
  // below that page's bottom edge.
  const int64_t x = std::max(extent.x0, std::min(point.x, extent.x1));
  const int64_t y = std::max(extent.y0, std::min(point.y, extent.y1));
  const WideRect p = PageRect(page);
  const FixedMatrix inverse = InvertOrThrow(*this, SlotAt(column, row).matrix);
  page_point = TransformPoint(inverse, {LowWordFixed(x - p.x0), LowWordFixed(y - p.y0)});
}

// --- Window and layout.

WidePoint PageLayout::ViewOriginInWindow() const {
  const WideRect mapped = view_transform.MapRect(view_rect);
  return {mapped.x0, mapped.y0};
}

PixelPoint PageLayout::LayoutPointToWindow(const WidePoint& point) const {
  const WidePoint mapped = view_transform.MapPoint(point);
  const WidePoint origin = ViewOriginInWindow();
  return {LowWord(mapped.x - origin.x), LowWord(mapped.y - origin.y)};
}

WideRect PageLayout::LayoutRectToWindow(const WideRect& r) const {
  const WidePoint origin = ViewOriginInWindow();
  return TranslateWideRect(view_transform.MapRect(r), WrapSub64(0, origin.x),
                           WrapSub64(0, origin.y));
}

PixelSize PageLayout::PixelExtent() const {
  const int32_t width = LowWord(view_rect.x1 - view_rect.x0);
  const int32_t height = LowWord(view_rect.y1 - view_rect.y0);
  if (view_transform.angle == 90 || view_transform.angle == 270) return {height, width};
  return {width, height};
}

WidePoint PageLayout::WindowPointToViewSpace(const PixelPoint& point) const {
  const WidePoint origin = ViewOriginInWindow();
  return {WrapAdd64(origin.x, point.x), WrapAdd64(origin.y, point.y)};
}

WidePoint PageLayout::WindowPointToLayout(const PixelPoint& point) const {
  return view_transform.UnmapPoint(WindowPointToViewSpace(point));
}

IntRect PageLayout::ViewRectToWindow(const WideRect& r) const {
  const WidePoint origin = ViewOriginInWindow();
  const WideRect moved = TranslateWideRect(r, WrapSub64(0, origin.x), WrapSub64(0, origin.y));
  if (IsEmptyRect64(moved)) return {};
  return {LowWord(moved.x0), LowWord(moved.y0), LowWord(moved.x1), LowWord(moved.y1)};
}

WidePoint PageLayout::PagePointToLayout(int64_t page, const FixedPoint& point) const {
  const FixedPoint slot_point = TransformPointSaturated(SlotOfPage(page).matrix, point);
  const WideRect p = PageRect(page);
  return {p.x0 + RoundToLayoutPixels(slot_point.x), p.y0 + RoundToLayoutPixels(slot_point.y)};
}

WideRect PageLayout::PageRectToLayout(int64_t page, const FixedRect& r) const {
  const WideRect pixels =
      FixedRectToWideRectOutward(TransformRectBounds(r, SlotOfPage(page).matrix));
  return TranslateByCorner(pixels, PageRect(page));
}

void PageLayout::PageRectsToView(int64_t page, WideRect& cell, WideRect& page_rect) const {
  CellAndPageRect(page, cell, page_rect);
  cell = view_transform.MapRect(cell);
  page_rect = view_transform.MapRect(page_rect);
}

// --- Rendering and painting.

IntRect PageLayout::VisibleSlotPart(int64_t page, const LookAheadMargins* margins) const {
  // A page that is not laid out has no slot of its own to show.
  if (!IsPageVisible(page)) return {};
  WideRect cell;
  WideRect s;
  CellAndPageRect(page, cell, s);
  WideRect v = view_rect;
  if (margins) {
    v = OffsetWideRectEdges(v, -int64_t{margins->left}, -int64_t{margins->top},
                            -int64_t{margins->right}, -int64_t{margins->bottom});
  }
  const WideRect visible = IntersectRect64(s, v);
  if (IsEmptyRect64(visible)) return {};
  return {LowWord(visible.x0 - s.x0), LowWord(visible.y0 - s.y0), LowWord(visible.x1 - s.x0),
          LowWord(visible.y1 - s.y0)};
}

bool PageLayout::IsSlotExact(int64_t page) const { return !SlotOfPage(page).provisional; }

std::optional<ReflowPlacement> PageLayout::SlotPlacement(int64_t page) const {
  if (!IsPageVisible(page)) return std::nullopt;
  return SlotOfPage(page).placement;
}

bool PageLayout::ReflowHeightChanged(const ReflowPlacement& key, Fixed height) {
  if (!IsPageInGrid(key.page)) return false;
  const GridCell cell = CellOfPage(*this, key.page);
  PageSlot& slot = SlotAt(cell.column, cell.row);
  if (!slot.placement || *slot.placement != key) return false;
  bool unknown = false;
  if (PixelHeight(height, unknown) != slot.height) return true;
  slot.provisional = false;
  return false;
}

PixelSize ClientSizeLessBars(const PageLayout& layout) {
  const ViewParams& p = layout.params;
  int64_t width = p.window_width;
  int64_t height = p.window_height;
  if (p.vertical_bar_mode != kBarNever) width -= p.vertical_bar_width;
  if (p.horizontal_bar_mode != kBarNever) height -= p.horizontal_bar_height;
  return {static_cast<int32_t>(std::max<int64_t>(width, 0)),
          static_cast<int32_t>(std::max<int64_t>(height, 0))};
}

FixedRect VisiblePageRect(const PageLayout& layout, int64_t page) {
  return RotateRectQuarterTurn(layout.view_transform.angle, layout.ViewRectInPageSpace(page));
}

}  // namespace scryva
