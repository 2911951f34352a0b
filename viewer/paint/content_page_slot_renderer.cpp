#include "viewer/paint/content_page_slot_renderer.h"

#include <optional>

#include "content/render/render_notifier.h"
#include "content/render/view_page_renderer.h"
#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"
#include "runtime/span_region.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "viewer/document/page_content_cache.h"
#include "viewer/document/viewer_document.h"
#include "viewer/layout/render_key.h"
#include "viewer/pages/page_view.h"
#include "viewer/pages/view_state.h"
#include "viewer/pages/view_surface.h"
#include "viewer/pages/viewer_reflow_source.h"
#include "viewer/paint/highlight_overlay.h"
#include "viewer/paint/page_drawing.h"
#include "viewer/paint/page_view_surface.h"
#include "viewer/paint/zoom_rectangle_overlay.h"

namespace scryva {

namespace {

// What a page could not draw is not the viewer's to report: the page shows what it drew.
class QuietNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

bool IsSuperseded(const ErrorRecord& error) { return error.Is(kViewerDomain, 3); }
bool IsDataMissing(const ErrorRecord& error) { return error.Is(kDataIoDomain, 0); }
bool IsCancel(const ErrorRecord& error) { return error.Is(kRuntimeDomain, kCancelled); }

// Copies the painted pixels of the slot into the page view's surface and shows them: the
// progress of a render as it goes (throttled by the view's redraw deadline, held back while
// a command is being posted), and its end. The content's renderer and the annotations'
// link borders report here.
class SlotCopier final : public PaintProgressSink {
 public:
  SlotCopier(PageView& view, ViewState& state, ViewerHost& host, GroupPainter& painter)
      : view_(view), state_(state), host_(host), painter_(painter) {}

  void OnPaintProgress(uint32_t operators, const IntRect& area, GroupPainter&) override {
    RequestProgressiveRedraw(static_cast<int32_t>(operators), area, false);
  }

  void RequestProgressiveRedraw(int32_t count, const IntRect& area, bool force) {
    view_.dirty_rect = UnionRect(view_.dirty_rect, area);
    if (!force) {
      if (state_.posting_count != 0) return;
      if (!view_.redraw_pending && !view_.redraw_deadline.HasPassed()) return;
    }
    CopyToSurface(count, false);
  }

  // The last copy of a pass, whatever the deadline: true when it was made. The copy of a
  // render that `ended` (it will not be run again for this key) writes its whole area.
  bool ForceProgressiveRedraw(int32_t count, bool ended) {
    const std::optional<ErrorRecord> error = TryRun(view_.Context(), [&] {
      view_.dirty_rect = UnionRect(view_.dirty_rect, view_.render_area);
      CopyToSurface(count, ended);
    });
    if (!error) return true;
    if (IsCancel(*error) || IsSuperseded(*error)) ThrowError(view_.Context(), *error);
    return false;
  }

  // Ends a pass at `count`: the final copy, then what the surface is known to show. A pass
  // that stopped early leaves the progress map capped at what was last shown.
  void FinishRenderPass(int32_t count, const std::optional<ErrorRecord>& error) {
    // A render that waits for data or was overtaken runs again; any other has drawn what
    // this key will show, so it replaces a preview that shows more operators than it ran
    // (a render that culls what lies outside the window runs fewer than the page has).
    const bool again = error && (IsDataMissing(*error) || IsSuperseded(*error));
    const bool done = ForceProgressiveRedraw(count, !again);
    if (again) ThrowError(view_.Context(), *error);
    if (!error && done) {
      view_.last_complete_count = count;
    } else {
      const int32_t shown =
          view_.last_blit_count != 0 ? view_.last_blit_count : view_.last_complete_count;
      SemaphoreLock lock(view_.surface_lock);
      view_.progress.Cap(shown);
    }
    if (error) ThrowError(view_.Context(), *error);
  }

 private:
  // Writes the painted pixels drawn less far than `count`, or all of them when `whole`.
  void CopyToSurface(int32_t count, bool whole) {
    EngineContext& ctx = view_.Context();
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    PreparePageViewSurface(view_, host_);
    const IntRect rect = IntersectRect(view_.render_area, view_.dirty_rect);
    std::optional<SpanRegion> region;
    {
      const PageViewHandle hold(ctx, &view_);
      SemaphoreLock lock(view_.surface_lock);
      // Only pixels drawn less far than this render has got are written: a zoom's
      // stretched old pixels stay as the preview until the render has drawn as far there.
      if (whole) {
        region.emplace(ctx, view_.render_area);
      } else {
        region.emplace(view_.progress.RegionAt(count));
      }
      ViewSurface* surface = view_.surface.Get();
      if (surface != nullptr && !RectIsEmpty(rect)) {
        const BitmapTarget target{surface->Width(), surface->Height(), &surface->Bitmap()};
        const RasterPoint shift{-view_.surface_origin_x, -view_.surface_origin_y};
        CallOnMainTask(ctx, [&] { CopyPagePixels(ctx, painter_, rect, target, shift, &*region); });
        // The pixels just written show the page without the highlight's outline.
        SemaphoreLock overlay_lock(view_.overlay->lock);
        PaintHighlightOverlay(*view_.overlay, rect, &*region);
        // And without the zoom rectangle the pen may be dragging over them.
        DrawZoomRectangle(*view_.overlay, rect, &*region);
      }
      view_.redraw_pending = false;
      if (whole) {
        view_.progress.Settle(view_.render_area, count);
      } else {
        view_.progress.Advance(count);
      }
      view_.last_blit_count = count;
    }
    const IntRect changed = IntersectRect(view_.SurfaceRect(), view_.dirty_rect);
    const PageLayout& layout = state_.Layout();
    const std::optional<RenderKey> current = ComputeRenderKey(layout, view_.PageIndex());
    if (current && view_.surface_key && RenderKeyEqual(*current, *view_.surface_key)) {
      state_.AddDirtyRect(
          PageRectToWindow(layout, view_.PageIndex(), *view_.surface_key, changed));
      state_.FlushDirtyRect();
    }
    // What the region held back is still to be written by a later copy.
    SpanRegion left(ctx, IntersectRect(changed, view_.render_area));
    CombineRegions(left, *region, RegionOp::kDifference);
    if (left.IsEmpty()) view_.dirty_rect = {};
    CheckRenderStillCurrent(view_, state_.Layout());
    view_.redraw_deadline.Restart(ContentPageSlotRenderer::kCopyIntervalMs);
  }

  PageView& view_;
  ViewState& state_;
  ViewerHost& host_;
  GroupPainter& painter_;
};

// The page's content, then its annotations, into the painter; every pass ends with its
// final copy, also when the drawing failed part-way. The content comes from the document's
// page-content cache, so that a scroll, a zoom or a restart replays the recording instead of
// reading the content stream again; `content` is the record the caller already holds, or
// empty when it let go of it to make room.
void DrawPageWithAnnotations(PageView& view, ViewerDocument& document, SlotCopier& copier,
                             GroupPainter& painter, const ReflowedPage* reflowed,
                             PageContentHandle content) {
  EngineContext& ctx = view.Context();
  const RenderKey& key = *view.key;
  uint32_t operators = 0;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    const PdfObject page = GetPageByIndex(*document.Pdf(), view.PageIndex());
    if (!content) content = LookupPageCacheByIndex(document.Caches(), *document.Pdf(),
                                                   view.PageIndex());
    QuietNotifier notifier;
    if (reflowed != nullptr) {
      // The page's text moved into the column: its pieces drawn where the layout put them.
      operators = DrawReflowedPageContent(ctx, painter, key.matrix, content->List(),
                                          document.Caches(), notifier, *reflowed, &copier);
    } else {
      operators = DrawPageContent(ctx, painter, key.matrix, content->List(), document.Caches(),
                                  notifier, &copier);
    }
    // Nothing of the recording is needed for the annotations: the purge may take it now.
    content.Release();
    // The view's factors turned as the page is shown. On a reflowed page the links are
    // bordered where their text went.
    const FixedMatrix orientation =
        RotateMatrixBefore(key.rotation, {key.x_factor, 0, 0, key.y_factor, 0, 0});
    uint32_t skipped = 0;
    operators = DrawPageAnnotationLayer(ctx, painter, page, orientation, key.matrix,
                                        document.Caches(), notifier, operators, &copier, skipped,
                                        reflowed);
  });
  if (error && IsCancel(*error)) ThrowError(ctx, *error);
  copier.FinishRenderPass(static_cast<int32_t>(operators) + 1, error);
}

// The page painter over the part to draw. A painter that does not fit beside the page's
// recording is made once more after letting go of the recording, which the purge may then
// evict (it is looked up again, or made anew, for the drawing).
GroupPainter* CreateSlotPainter(EngineContext& ctx, ViewerDocument& document,
                                const IntRect& area, PageContentHandle& content) {
  GroupPainter* painter = nullptr;
  const std::optional<ErrorRecord> error = TryRun(
      ctx, [&] { painter = CreateSrgbPagePainter(ctx, document.Caches(), area); });
  if (!error) return painter;
  if (!error->IsRuntime(kOutOfMemory)) ThrowError(ctx, *error);
  content.Release();
  return CreateSrgbPagePainter(ctx, document.Caches(), area);
}

}  // namespace

bool ContentPageSlotRenderer::RenderPageSlot(PageView& view) {
  EngineContext& ctx = view.Context();
  ViewState& state = static_cast<ViewState&>(view.Owner());
  ViewerDocument& document = state.Document();
  if (document.Pdf() == nullptr) return false;
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    if (!BeginPageSlotRender(view)) return;
    // A reflowed page sizes its slot once it is known.
    const ReflowedPageHandle reflowed = GetReflowedPageAt(state, view.key->placement);
    if (view.key->placement && state.reflowed_pages != nullptr && !reflowed) {
      // Shown as in the file from the next layout on; this render starts over there.
      ThrowError(ctx, ErrorRecord{kViewerDomain, 3, 1});
    }
    view.render_area = PageViewRenderArea(view, state.Layout(), state.render_jobs.margins);
    view.dirty_rect = {};
    // The surface already shows everything at this key.
    if (RectIsEmpty(view.render_area)) return;
    // A page whose content cannot be opened still shows its white page: the drawing meets
    // the error again inside its pass, which ends with the copy of what it drew.
    PageContentHandle content;
    const std::optional<ErrorRecord> unread = TryRun(ctx, [&] {
      content = LookupPageCacheByIndex(document.Caches(), *document.Pdf(), view.PageIndex());
    });
    if (unread && IsCancel(*unread)) ThrowError(ctx, *unread);
    GroupPainter* painter = CreateSlotPainter(ctx, document, view.render_area, content);
    // The copies while it draws write only what it has painted: a zoom's stretched old pixels
    // stay beside them as the preview, and a fresh or scrolled surface is white there
    // already. The last copy writes the whole render area.
    view.dirty_rect = {};
    view.redraw_deadline.Restart(kFirstCopyMs);
    SlotCopier copier(view, state, host_, *painter);
    DrawPageWithAnnotations(view, document, copier, *painter, reflowed.Get(), std::move(content));
  });
  if (!error) return false;
  if (IsCancel(*error)) ThrowError(ctx, *error);
  // A render that no longer matches the view starts over; missing data and every other
  // failure end it with what was drawn.
  return IsSuperseded(*error);
}

}  // namespace scryva
