#include "viewer/blit_page_slots.h"

#include <optional>

#include "viewer/host/drawing_target.h"
#include "viewer/layout/render_key.h"
#include "viewer/page_view_grid.h"
#include "viewer/view_state.h"

namespace scryva {
namespace {

constexpr RgbColor kCellGrey{127, 127, 127};
constexpr RgbColor kPageWhite{255, 255, 255};

void FillClipped(DrawingTarget& target, const IntRect& rect, const IntRect& clip,
                 RgbColor color) {
  const IntRect part = IntersectRect(rect, clip);
  if (!RectIsEmpty(part)) target.FillRect(part, color);
}

void PaintCell(const PageLayout& layout, const PageViewGrid& grid, DrawingTarget& target,
               int64_t page, const IntRect& clip) {
  const RgbColor margin = layout.IsReflowMode() ? kPageWhite : kCellGrey;
  const PageViewHandle view = page >= 0 && page < layout.page_count ? grid.Lookup(page)
                                                                    : PageViewHandle();
  if (!view || !layout.IsPageVisible(page)) {
    const WideRect cell = layout.view_transform.MapRect(layout.CellRectOfPage(page));
    FillClipped(target, layout.ViewRectToWindow(cell), clip, margin);
    return;
  }
  WideRect cell_view;
  WideRect page_view;
  layout.PageRectsToView(page, cell_view, page_view);
  const IntRect cell = layout.ViewRectToWindow(cell_view);
  const IntRect page_rect = layout.ViewRectToWindow(page_view);
  FillClipped(target, cell, clip, margin);
  FillClipped(target, page_rect, clip, kPageWhite);
  const std::optional<RenderKey> current = ComputeRenderKey(layout, page);
  if (!view->HasSurface() || !view->surface_key || !current ||
      !RenderKeySameOrientation(*view->surface_key, *current) ||
      RectIsEmpty(IntersectRect(page_rect, clip))) {
    return;
  }
  const IntRect shown = PageRectToWindow(layout, page, *view->surface_key, view->SurfaceRect());
  if (RectIsEmpty(shown)) return;
  const ViewSurface& surface = *view->surface.Get();
  target.StretchCopy(surface.Bitmap(), 0, 0, surface.Width(), surface.Height(), shown.x0,
                     shown.y0, shown.x1, shown.y1);
}

}  // namespace

void BlitPageSlots(ViewState& state, DrawingTarget& target, const IntRect& clip) {
  const PageLayout& layout = state.Layout();
  for (size_t i = 0; i < state.grid.CellCount(); ++i) {
    PaintCell(layout, state.grid, target, state.grid.PageOfCell(i), clip);
  }
}

}  // namespace scryva
