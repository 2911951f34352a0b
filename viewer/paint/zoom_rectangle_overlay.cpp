#include "viewer/paint/zoom_rectangle_overlay.h"

#include "raster/offscreen_bitmap.h"
#include "runtime/main_task_call.h"
#include "runtime/span_region.h"
#include "viewer/layout/render_key.h"
#include "viewer/pages/page_view.h"
#include "viewer/pages/view_state.h"
#include "viewer/paint/highlight_overlay.h"

namespace scryva {
namespace {

ViewState& OwningViewState(PageOverlay& overlay) {
  return static_cast<ViewState&>(overlay.page_view.Owner());
}

int32_t BytesPerPixel(int32_t format) {
  if (format == kBitmapRgb24) return 3;
  if (format >= kBitmapRgb32) return 4;
  return 2;
}

// Exclusive or with white: every colour bit flips, in any of the host's formats (the fourth
// byte of a 32-bit pixel is no colour and stays).
void InvertPixel(const BitmapPixels& pixels, int32_t x, int32_t y) {
  const int32_t size = BytesPerPixel(pixels.format);
  uint8_t* p = pixels.rows + static_cast<ptrdiff_t>(y) * pixels.stride + x * size;
  const int32_t colour_bytes = size == 4 ? 3 : size;
  for (int32_t i = 0; i < colour_bytes; ++i) p[i] = static_cast<uint8_t>(p[i] ^ 0xFF);
}

}  // namespace

std::vector<RasterPoint> DashedOutlinePixels(const IntRect& rect) {
  std::vector<RasterPoint> outline;
  if (RectIsEmpty(rect)) return outline;
  const int32_t right = rect.x1 - 1, bottom = rect.y1 - 1;
  // Clockwise from the top-left pixel, every pixel of the border once, even for a rectangle
  // one pixel wide or high.
  for (int32_t x = rect.x0; x <= right; ++x) outline.push_back({x, rect.y0});
  for (int32_t y = rect.y0 + 1; y <= bottom; ++y) outline.push_back({right, y});
  if (bottom > rect.y0) {
    for (int32_t x = right - 1; x >= rect.x0; --x) outline.push_back({x, bottom});
  }
  if (right > rect.x0) {
    for (int32_t y = bottom - 1; y > rect.y0; --y) outline.push_back({rect.x0, y});
  }
  std::vector<RasterPoint> dashed;
  for (size_t i = 0; i < outline.size(); ++i) {
    if (i % 4 < 2) dashed.push_back(outline[i]);
  }
  return dashed;
}

void DrawZoomRectangle(PageOverlay& overlay, const IntRect& area, const SpanRegion* region) {
  PageView& view = overlay.page_view;
  ViewSurface* surface = view.surface.Get();
  if (surface == nullptr || !view.surface_key || RectIsEmpty(overlay.rect)) return;
  const IntRect limit = IntersectRect(area, view.SurfaceRect());
  if (RectIsEmpty(limit)) return;
  const std::vector<RasterPoint> outline = DashedOutlinePixels(overlay.rect);
  IntRect painted;
  // The surface's pixels belong to the host's bitmap, which the main task writes.
  CallOnMainTask(view.Context(), [&] {
    OffscreenBitmap& bitmap = surface->Bitmap();
    BitmapLockGuard lock(bitmap, 0);
    const BitmapPixels* pixels = bitmap.Pixels();
    if (pixels == nullptr || pixels->rows == nullptr) return;
    for (const RasterPoint& p : outline) {
      if (p.x < limit.x0 || p.x >= limit.x1 || p.y < limit.y0 || p.y >= limit.y1) continue;
      if (region != nullptr && !region->Contains(p.x, p.y)) continue;
      const int32_t sx = p.x - view.surface_origin_x, sy = p.y - view.surface_origin_y;
      if (sx < 0 || sy < 0 || sx >= pixels->width || sy >= pixels->height) continue;
      InvertPixel(*pixels, sx, sy);
      painted = UnionRect(painted, IntRect{p.x, p.y, p.x + 1, p.y + 1});
    }
  });
  if (RectIsEmpty(painted)) return;
  ViewState& state = OwningViewState(overlay);
  state.AddDirtyRect(PageRectToWindow(state.Layout(), view.PageIndex(), *view.surface_key, painted));
}

void RedrawZoomRectangle(PageOverlay& overlay) {
  PageView& view = overlay.page_view;
  if (!view.HasSurface()) return;
  const IntRect whole = view.SurfaceRect();
  DrawZoomRectangle(overlay, whole, nullptr);
}

void ReplaceZoomRectangle(ViewState& state, const WideRect& zoom_rect) {
  EngineContext& ctx = state.Context();
  state.grid.ForEachPageView([&](PageView& page_view) {
    PageViewHandle hold(ctx, &page_view);
    SemaphoreLock surface(page_view.surface_lock);
    PageOverlay& overlay = *page_view.overlay;
    RedrawZoomRectangle(overlay);
    SetOverlayZoomRect(overlay, zoom_rect);
    RedrawZoomRectangle(overlay);
  });
}

}  // namespace scryva
