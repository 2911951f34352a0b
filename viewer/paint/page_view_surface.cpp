#include "viewer/paint/page_view_surface.h"

#include <algorithm>
#include <optional>

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"
#include "runtime/span_region.h"
#include "viewer/layout/page_layout.h"
#include "viewer/layout/render_key.h"
#include "viewer/pages/page_view.h"
#include "viewer/pages/view_surface.h"
#include "viewer/paint/highlight_overlay.h"

namespace scryva {

namespace {

// The visible part of the slot (grown by `margins` when given) in window orientation.
IntRect VisiblePart(const PageLayout& layout, int32_t page, const LookAheadMargins* margins) {
  return RotateRectQuarterTurn(layout.view_transform.angle,
                               layout.VisibleSlotPart(page, margins));
}

// The part of the stretched copy that lands inside the destination surface: a preview at a
// large zoom copies only what the new surface can hold.
void StretchInto(ViewSurface& destination, const ViewSurface& source, IntRect from,
                 IntRect to) {
  if (!ClipStretch(from, to, {0, 0, destination.Width(), destination.Height()})) return;
  CopySurfaceArea(destination, source, from, to);
}

// Moves the surface's pixels with the view and clears the two strips no moved pixel covers.
void ScrollSurfaceTo(PageView& view, ViewSurface& surface, const IntRect& visible) {
  const int32_t w = surface.Width();
  const int32_t h = surface.Height();
  const int64_t right = int64_t{visible.x0} - view.surface_origin_x;
  const int64_t down = int64_t{visible.y0} - view.surface_origin_y;
  const auto clamped = [](int64_t v, int32_t limit) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -int64_t{limit}, limit));
  };
  const int32_t dx = clamped(right, w);
  const int32_t dy = clamped(down, h);
  CallOnMainTask(view.Context(), [&] { ScrollSurface(surface, -dx, -dy); });
  const IntRect column = dx > 0 ? IntRect{w - dx, 0, w, h} : IntRect{0, 0, -dx, h};
  const int32_t x0 = dx > 0 ? 0 : -dx;
  const int32_t x1 = dx > 0 ? w - dx : w;
  const IntRect row = dy > 0 ? IntRect{x0, h - dy, x1, h} : IntRect{x0, 0, x1, -dy};
  FillSurfaceWhite(surface, column);
  FillSurfaceWhite(surface, row);
}

}  // namespace

void FillSurfaceWhite(ViewSurface& surface, const IntRect& rect) {
  const IntRect part = IntersectRect(rect, {0, 0, surface.Width(), surface.Height()});
  if (RectIsEmpty(part)) return;
  CallOnMainTask(surface.Context(), [&] { surface.Bitmap().FillRect(part, {255, 255, 255}); });
}

IntRect PageViewRenderArea(const PageView& view, const PageLayout& layout,
                           const LookAheadMargins& margins) {
  const IntRect grown = VisiblePart(layout, view.PageIndex(), &margins);
  if (!view.HasSurface() || !view.surface_key || !view.key ||
      !RenderKeyEqual(*view.surface_key, *view.key) ||
      view.last_complete_count == PageView::kNeverCompleted) {
    return grown;
  }
  EngineContext& ctx = view.Context();
  SpanRegion missing(ctx, grown);
  CombineRegions(missing, SpanRegion(ctx, view.progress.LastVisible()), RegionOp::kDifference);
  return UnionRect(missing.Bounds(), view.progress.BoundsBelow(view.last_complete_count));
}

void PreparePageViewSurface(PageView& view, ViewerHost& host) {
  EngineContext& ctx = view.Context();
  const PageViewHandle hold(ctx, &view);
  SemaphoreLock lock(view.surface_lock);
  const IntRect v = view.visible_part;
  const int32_t width = v.x1 - v.x0;
  const int32_t height = v.y1 - v.y0;
  const RenderKey& key = *view.key;
  ViewSurface* old = view.surface.Get();
  if (old == nullptr || !view.surface_key) {
    CreateViewSurfaceFor(ctx, host, view.surface, width, height);
    FillSurfaceWhite(*view.surface.Get(), {0, 0, width, height});
    view.progress.Update(v, kFixedOne, true, true);
  } else {
    const RenderKey& shown = *view.surface_key;
    const bool equal = RenderKeyEqual(shown, key);
    const bool oriented = RenderKeySameOrientation(shown, key);
    const bool same_size = old->Width() == width && old->Height() == height;
    if (equal && same_size) {
      const IntRect surface_rect = view.SurfaceRect();
      if ((view.surface_origin_x == v.x0 && view.surface_origin_y == v.y0) ||
          RectContainsRect(surface_rect, v)) {
        return;
      }
      ScrollSurfaceTo(view, *old, v);
      view.progress.Update(v, kFixedOne, false, false);
    } else {
      OwnedSlot<ViewSurface> made;
      CreateViewSurfaceFor(ctx, host, made, width, height);
      FillSurfaceWhite(*made.Get(), {0, 0, width, height});
      const Fixed scale = shown.scale == 0 ? kFixedOne : FixedDiv(key.scale, shown.scale);
      view.progress.Update(v, scale, false, !oriented);
      if (oriented) {
        // A zoomed view shows its old pixels, stretched, until the new ones arrive.
        const IntRect from =
            OffsetRectSaturated(shown.box, -view.surface_origin_x, -view.surface_origin_y);
        const IntRect to = OffsetRectSaturated(key.box, -v.x0, -v.y0);
        CallOnMainTask(ctx, [&] { StretchInto(*made.Get(), *old, from, to); });
      }
      view.surface.TakeFrom(made);
    }
  }
  view.surface_origin_x = v.x0;
  view.surface_origin_y = v.y0;
  view.surface_key = key;
  // The outline follows the new key: captured again now, painted by the copies that follow.
  SemaphoreLock overlay_lock(view.overlay->lock);
  view.overlay->Reset();
  UpdateSelectionCapture(*view.overlay);
}

void CheckRenderStillCurrent(PageView& view, const PageLayout& layout) {
  const int32_t page = view.PageIndex();
  const std::optional<RenderKey> current = ComputeRenderKey(layout, page);
  const bool superseded = !current || !view.key || !RenderKeyEqual(*current, *view.key) ||
                          !RectContainsRect(view.visible_part, VisiblePart(layout, page, nullptr));
  if (superseded) ThrowError(view.Context(), ErrorRecord{kViewerDomain, 3, 1});
}

}  // namespace scryva
