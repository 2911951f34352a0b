#include "viewer/layout/view_layout.h"

#include <algorithm>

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
  // Every mode keeps the layout's rotation. The reflow reads each page's text upright in its
  // own column whatever the page's turn, so no page turns the view: a view turned for the page
  // it shows would show the pages before and after it sideways.
  params.layout_rotation = layout.params.layout_rotation;
  if (params_changed || !TryMoveView(params, layout)) {
    PageLayout fresh(ctx_, params, table.PageCount());
    ComputeLayout(table, reflow, params, fresh, refresh);
    layout.Swap(fresh);
  }
  layout_dirty = false;
  params_changed = false;
  return true;
}

}  // namespace scryva
