#include "viewer/paint/blit_page_slots.h"

#include <optional>

#include "viewer/document/viewer_document.h"
#include "viewer/host/drawing_target.h"
#include "viewer/layout/render_key.h"
#include "viewer/pages/page_separator.h"
#include "viewer/pages/page_view_grid.h"
#include "viewer/pages/view_state.h"
#include "viewer/session/viewer_session.h"

namespace scryva {
namespace {

constexpr RgbColor kCellGrey{127, 127, 127};
constexpr RgbColor kPageWhite{255, 255, 255};
constexpr RgbColor kFrameBlack{0, 0, 0};

void FillClipped(DrawingTarget& target, const IntRect& rect, const IntRect& clip,
                 RgbColor color) {
  const IntRect part = IntersectRect(rect, clip);
  if (!RectIsEmpty(part)) target.FillRect(part, color);
}

// The one-pixel black frame just outside the page and its two-pixel shadow at the right and
// the bottom, set off by two pixels from the top and left corners.
void FramePage(DrawingTarget& target, const IntRect& p, const IntRect& clip) {
  const IntRect parts[] = {
      {p.x0 - 1, p.y0 - 1, p.x1 + 1, p.y0},     {p.x0 - 1, p.y0 - 1, p.x0, p.y1 + 1},
      {p.x0 - 1, p.y1, p.x1 + 1, p.y1 + 1},     {p.x1, p.y0, p.x1 + 1, p.y1 + 1},
      {p.x1 + 1, p.y0 + 2, p.x1 + 3, p.y1 + 3}, {p.x0 + 2, p.y1 + 1, p.x1 + 3, p.y1 + 3},
  };
  for (const IntRect& part : parts) FillClipped(target, part, clip, kFrameBlack);
}

// Fills `outer` outside `inner` with four bands: above, left, right, below.
void FillAround(DrawingTarget& target, const IntRect& outer, const IntRect& inner,
                const IntRect& clip, RgbColor color) {
  FillClipped(target, {outer.x0, outer.y0, outer.x1, inner.y0}, clip, color);
  FillClipped(target, {outer.x0, inner.y0, inner.x0, inner.y1}, clip, color);
  FillClipped(target, {inner.x1, inner.y0, outer.x1, inner.y1}, clip, color);
  FillClipped(target, {outer.x0, inner.y1, outer.x1, outer.y1}, clip, color);
}

// The page's surface at the page's place, stretched when the view was zoomed since it was
// drawn, white where the surface does not reach; white alone without a surface.
void PaintPageSurface(const PageLayout& layout, const PageView& view, DrawingTarget& target,
                      const IntRect& visible) {
  const int32_t page = view.PageIndex();
  const std::optional<RenderKey> current = ComputeRenderKey(layout, page);
  if (!view.HasSurface() || !view.surface_key || !current || RectIsEmpty(visible) ||
      !RenderKeySameOrientation(*view.surface_key, *current)) {
    FillClipped(target, visible, visible, kPageWhite);
    return;
  }
  const IntRect shown = PageRectToWindow(layout, page, *view.surface_key, view.SurfaceRect());
  FillAround(target, visible, shown, visible, kPageWhite);
  const ViewSurface& surface = *view.surface.Get();
  // Only the part inside the visible page: a surface drawn at a far smaller zoom is
  // stretched over no more than the window.
  IntRect from{0, 0, surface.Width(), surface.Height()};
  IntRect to = shown;
  if (!ClipStretch(from, to, visible)) return;
  target.StretchCopy(surface.Bitmap(), from.x0, from.y0, from.x1, from.y1, to.x0, to.y0, to.x1,
                     to.y1);
}

void PaintPageView(ViewState& state, const PageView& view, DrawingTarget& target,
                   const IntRect& clip) {
  const PageLayout& layout = state.Layout();
  const int32_t page = view.PageIndex();
  if (!layout.IsPageVisible(page)) return;
  WideRect cell_view;
  WideRect page_view;
  layout.PageRectsToView(page, cell_view, page_view);
  const IntRect cell = layout.ViewRectToWindow(cell_view);
  const IntRect page_rect = layout.ViewRectToWindow(page_view);
  const bool reflowed = layout.SlotOfPage(page).placement.has_value();
  FillAround(target, cell, page_rect, clip, reflowed ? kPageWhite : kCellGrey);
  if (!layout.IsReflowMode()) {
    FramePage(target, page_rect, clip);
  } else if (layout.columns > 0 && (page - layout.first_page) / layout.columns > 0) {
    // Reflowed pages follow each other without frames: a dashed line across the whole view
    // marks where each page after the first row begins.
    const int64_t top = layout.CellRectOfPage(page).y0;
    const WideRect line{layout.view_rect.x0, top, layout.view_rect.x1, top + 1};
    const IntRect separator = layout.ViewRectToWindow(layout.view_transform.MapRect(line));
    if (!RectIsEmpty(IntersectRect(separator, clip))) {
      EngineContext& ctx = state.Context();
      DrawPageSeparator(ctx, state.Document().Session()->Host(), state.separator_strips, target,
                        separator);
    }
  }
  PaintPageSurface(layout, view, target, IntersectRect(page_rect, clip));
}

void PaintPageSlot(ViewState& state, DrawingTarget& target, int64_t page, const IntRect& clip) {
  const PageLayout& layout = state.Layout();
  const PageViewHandle view =
      page >= 0 && page < layout.page_count ? state.grid.Lookup(page) : PageViewHandle();
  if (view) {
    PaintPageView(state, *view, target, clip);
    return;
  }
  // Cells without a page (past the document's end) or not rendered yet.
  const WideRect cell = layout.view_transform.MapRect(layout.CellRectOfPage(page));
  FillClipped(target, layout.ViewRectToWindow(cell), clip,
              layout.IsReflowMode() ? kPageWhite : kCellGrey);
}

}  // namespace

void BlitPageSlots(ViewState& state, DrawingTarget& target, const IntRect& clip) {
  for (size_t i = 0; i < state.grid.CellCount(); ++i) {
    PaintPageSlot(state, target, state.grid.PageOfCell(i), clip);
  }
}

}  // namespace scryva
