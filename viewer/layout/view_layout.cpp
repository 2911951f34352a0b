#include "viewer/layout/view_layout.h"

#include <algorithm>
#include <optional>

#include "viewer/document/page_table.h"
#include "viewer/layout/compute_layout.h"
#include "viewer/layout/layout_arithmetic.h"
#include "viewer/layout/layout_reflow_source.h"

namespace scryva {

namespace {

// The view rectangle a position asks for, in the layout's coordinates.
WideRect MovedViewRect(const PageLayout& layout, const ViewParams& params) {
  return ClampRectInto(
      TranslateByCorner(ViewRectFromPosition(params, layout), layout.PageRect(layout.anchor_page)),
      layout.extent);
}

// The window point of `position`, taken in a view turned by `from`, for a view turned by `to`:
// the point keeps its place in the layout's own frame. Extents are the usable views' sizes in
// window orientation.
void TurnPositionWindowPoint(ViewPosition& position, int32_t from, PixelSize from_extent,
                             int32_t to, PixelSize to_extent) {
  const bool sideways = from == 90 || from == 270;
  const WidePoint in_layout = RotatePointInExtent(
      {position.window_x, position.window_y}, InvertQuarterTurn(from),
      sideways ? from_extent.height : from_extent.width,
      sideways ? from_extent.width : from_extent.height);
  const WidePoint turned = RotatePointInExtent(in_layout, to, to_extent.width, to_extent.height);
  position.window_x = LowWord(turned.x);
  position.window_y = LowWord(turned.y);
}

}  // namespace

bool TryMoveView(const ViewParams& params, PageLayout& layout) {
  if (layout.slots.IsEmpty()) return false;
  const ViewParams copy = LayoutFrameParams(params);
  if (!ViewParamsEqual(copy, layout.params)) return false;
  const WideRect moved = MovedViewRect(layout, copy);
  const WideRect laid_out{layout.visible_start_x, layout.visible_start_y, layout.visible_end_x,
                          layout.visible_end_y};
  if (!RectContainsRect64(laid_out, moved)) return false;
  const bool reflowed = layout.slots[0].placement.has_value();
  for (const PageSlot& slot : layout.slots) {
    if (slot.placement.has_value() != reflowed) return false;
  }
  layout.params = copy;
  layout.view_rect = moved;
  layout.SummariseVisiblePages();
  return true;
}

ViewLayout::ViewLayout(EngineContext& ctx, const ViewParams& view_params, int32_t page_count)
    : params(view_params), layout(ctx, view_params, page_count), layout_lock(ctx, 1), ctx_(ctx) {}

bool ViewLayout::UpdateLayout(PageTable& table, LayoutReflowSource* reflow, bool refresh) {
  SemaphoreLock lock(layout_lock);
  if (refresh) {
    for (const PageSlot& slot : layout.slots) {
      if (slot.provisional) {
        layout_dirty = true;
        params_changed = true;
        break;
      }
    }
  }
  if (!layout_dirty) return false;
  // The reflow turns the view for the page it shows: a page gone to from a view turned
  // otherwise keeps its place in the layout's frame, not in the window's.
  std::optional<ViewPosition> asked;
  int32_t shown_rotation = 0;
  PixelSize shown_extent;
  if (IsReflowLayoutMode(params.layout_mode)) {
    const int32_t current = layout.view_transform.angle;
    params.layout_rotation =
        reflow ? reflow->GetReflowRotation(params.position.page, refresh, current) : current;
    if (!layout.slots.IsEmpty() && params.layout_rotation != current) {
      asked = params.position;
      shown_rotation = current;
      shown_extent = layout.PixelExtent();
      TurnPositionWindowPoint(params.position, current, shown_extent, params.layout_rotation,
                              shown_extent);
      params_changed = true;
    }
  } else {
    params.layout_rotation = layout.params.layout_rotation;
  }
  if (params_changed || !TryMoveView(params, layout)) {
    PageLayout fresh(ctx_, params, table.PageCount());
    ComputeLayout(table, reflow, params, fresh, refresh);
    // Turned, the view may show other scroll bars and so be of another size.
    if (asked && !(fresh.PixelExtent() == shown_extent)) {
      params.position = *asked;
      TurnPositionWindowPoint(params.position, shown_rotation, shown_extent,
                              params.layout_rotation, fresh.PixelExtent());
      PageLayout again(ctx_, params, table.PageCount());
      ComputeLayout(table, reflow, params, again, refresh);
      fresh.Swap(again);
    }
    layout.Swap(fresh);
  }
  layout_dirty = false;
  params_changed = false;
  return true;
}

}  // namespace scryva
