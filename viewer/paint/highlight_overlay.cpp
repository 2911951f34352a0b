#include "viewer/paint/highlight_overlay.h"

#include "document/selection/highlight_outline.h"
#include "runtime/engine_context.h"
#include "runtime/main_task_call.h"
#include "runtime/span_region.h"
#include "viewer/document/viewer_document.h"
#include "viewer/document/viewer_text_source.h"
#include "viewer/layout/layout_arithmetic.h"
#include "viewer/layout/page_layout.h"
#include "viewer/pages/page_view.h"
#include "viewer/pages/view_state.h"
#include "viewer/pages/viewer_reflow_source.h"

namespace scryva {

namespace {

ViewState& OwningViewState(PageOverlay& overlay) {
  // Page views of a document view report to its view state.
  return static_cast<ViewState&>(overlay.page_view.Owner());
}

}  // namespace

ReflowedPageHandle GetReflowedPageAt(ViewState& state,
                                     const std::optional<ReflowPlacement>& placement) {
  if (!placement || state.reflowed_pages == nullptr) return {};
  ReflowedPageHandle page = state.reflowed_pages->GetReflowLayout(*placement);
  if (page->whole_page) {
    // Its text stays where the file puts it: no list moves it.
    state.ShowPageUnreflowed(placement->page);
    return {};
  }
  state.InvalidatePageSlot(*placement, page->height);
  return page;
}

ReflowedPageHandle GetPageReflowLayout(ViewState& state, int32_t page) {
  return GetReflowedPageAt(state, state.Layout().SlotPlacement(page));
}

void UpdateSelectionCapture(PageOverlay& overlay) {
  if (!overlay.capture_pending) return;
  ViewState& state = OwningViewState(overlay);
  ViewerDocument& document = state.Document();
  const std::optional<TextRange>& highlight = document.Highlight();
  if (highlight && document.Pdf() != nullptr) {
    const PageView& view = overlay.page_view;
    const int32_t page = view.PageIndex();
    // The outline is painted under the surface's key: its glyphs must lie where that
    // rendering put them, also while a new layout waits to be drawn.
    const ReflowedPageHandle reflowed = view.surface_key
                                            ? GetReflowedPageAt(state, view.surface_key->placement)
                                            : GetPageReflowLayout(state, page);
    CaptureRangeOutline(document, page, *highlight, ReflowPositions(reflowed),
                        overlay.captured);
  }
  overlay.capture_pending = false;
}

void PaintHighlightOverlay(PageOverlay& overlay, const IntRect& target,
                           const SpanRegion* region) {
  PageView& view = overlay.page_view;
  ViewSurface* surface = view.surface.Get();
  if (surface == nullptr || !view.surface_key || !overlay.captured ||
      !overlay.captured->HasQuads()) {
    return;
  }
  EngineContext& ctx = view.Context();
  const BitmapTarget bitmap{surface->Width(), surface->Height(), &surface->Bitmap()};
  const RasterPoint origin{view.surface_origin_x, view.surface_origin_y};
  // The surface's pixels belong to the host's bitmap, which the main task writes.
  const IntRect painted = CallOnMainTask(ctx, [&] {
    return PaintHighlightOutline(ctx, bitmap, origin, *overlay.captured,
                                 view.surface_key->matrix, target, region);
  });
  if (RectIsEmpty(painted)) return;
  ViewState& state = OwningViewState(overlay);
  state.AddDirtyRect(PageRectToWindow(state.Layout(), view.PageIndex(), *view.surface_key,
                                      painted));
  state.FlushDirtyRect();
}

void PaintHighlightOverlayOnSurface(PageOverlay& overlay) {
  PageView& view = overlay.page_view;
  if (!view.HasSurface()) return;
  const IntRect whole = view.SurfaceRect();
  const SpanRegion region(view.Context(), whole);
  PaintHighlightOverlay(overlay, whole, &region);
}

void SetOverlayZoomRect(PageOverlay& overlay, const WideRect& zoom_rect) {
  overlay.rect = {};
  if (IsEmptyRect64(zoom_rect)) return;
  const PageLayout& layout = OwningViewState(overlay).Layout();
  const WideRect page = layout.PageRect(overlay.page_view.PageIndex());
  if (IsEmptyRect64(page)) return;
  const WidePoint origin = layout.view_transform.MapPoint({page.x0, page.y0});
  const WideRect grown = OffsetWideRectEdges(layout.view_transform.MapRect(page), -1, -1, -1, -1);
  const WideRect inside = IntersectRect64(grown, zoom_rect);
  if (IsEmptyRect64(inside)) return;
  // The low words of wrapping differences: far layouts stay defined.
  overlay.rect = {LowWord(WrapSub64(inside.x0, origin.x)), LowWord(WrapSub64(inside.y0, origin.y)),
                  LowWord(WrapSub64(inside.x1, origin.x)), LowWord(WrapSub64(inside.y1, origin.y))};
}

}  // namespace scryva
