#include "viewer/content_page_slot_renderer.h"

#include <optional>

#include "content/display_list/display_list.h"
#include "content/render/render_notifier.h"
#include "content/render/view_page_renderer.h"
#include "document/page_tree.h"
#include "pdf/objects/content_scope.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/deadline.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "viewer/layout/render_key.h"
#include "viewer/page_drawing.h"
#include "viewer/page_view.h"
#include "viewer/view_state.h"
#include "viewer/view_surface.h"
#include "viewer/viewer_document.h"

namespace scryva {

namespace {

// What a page could not draw is not the viewer's to report: the page shows what it drew.
class QuietNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

// Copies the painted pixels of the slot into the page view's surface and shows them: the
// progress of a render as it goes, and its end.
class SlotCopier final : public PaintProgressSink {
 public:
  SlotCopier(PageView& view, ViewState& state, const RenderKey& key, GroupPainter& painter)
      : view_(view),
        state_(state),
        key_(key),
        painter_(painter),
        deadline_(view.Context(), ContentPageSlotRenderer::kFirstCopyMs) {}

  void OnPaintProgress(uint32_t operators, const IntRect& area, GroupPainter&) override {
    view_.dirty_rect = UnionRect(view_.dirty_rect, area);
    if (!view_.redraw_pending && !deadline_.HasPassed()) return;
    view_.redraw_pending = false;
    Copy(static_cast<int32_t>(operators));
    deadline_.Restart(ContentPageSlotRenderer::kCopyIntervalMs);
  }

  // Copies what was painted since the last copy (everything at the end).
  void Copy(int32_t operators) {
    EngineContext& ctx = view_.Context();
    const IntRect area = IntersectRect(view_.dirty_rect, view_.render_area);
    view_.dirty_rect = {};
    if (RectIsEmpty(area)) return;
    {
      SemaphoreLock lock(view_.surface_lock);
      ViewSurface* surface = view_.surface.Get();
      if (surface == nullptr) return;
      const BitmapTarget target{surface->Width(), surface->Height(), &surface->Bitmap()};
      const RasterPoint shift{-view_.surface_origin_x, -view_.surface_origin_y};
      CallOnMainTask(ctx, [&] { CopyPagePixels(ctx, painter_, area, target, shift); });
      view_.last_blit_count = operators;
    }
    const IntRect shown =
        PageRectToWindow(state_.Layout(), view_.PageIndex(), key_, area);
    state_.AddDirtyRect(shown);
    state_.FlushDirtyRect();
  }

 private:
  PageView& view_;
  ViewState& state_;
  const RenderKey key_;
  GroupPainter& painter_;
  Deadline deadline_;
};

}  // namespace

bool ContentPageSlotRenderer::RenderPageSlot(PageView& view) {
  const std::optional<IntRect> begun = BeginPageSlotRender(view);
  if (!begun) return false;
  const int32_t page = view.PageIndex();
  ViewState& state = static_cast<ViewState&>(view.Owner());
  EngineContext& ctx = view.Context();
  const IntRect visible = *begun;
  const std::optional<RenderKey> key = view.key;
  view.dirty_rect = {};
  if (RectIsEmpty(visible)) return false;
  ViewerDocument& document = state.Document();
  if (document.Pdf() == nullptr) return false;
  {
    SemaphoreLock lock(view.surface_lock);
    const int32_t width = visible.x1 - visible.x0;
    const int32_t height = visible.y1 - visible.y0;
    CreateViewSurfaceFor(ctx, host_, view.surface, width, height);
    ViewSurface& surface = *view.surface.Get();
    // The page is white until its first copy.
    CallOnMainTask(ctx, [&] { surface.Bitmap().FillRect({0, 0, width, height}, {255, 255, 255}); });
    view.surface_origin_x = visible.x0;
    view.surface_origin_y = visible.y0;
    view.surface_key = key;
    view.progress.Update(visible, kFixedOne, true, true);
  }
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  GroupPainter* painter = CreateSrgbPagePainter(ctx, document.Caches(), visible);
  SlotCopier copier(view, state, *view.key, *painter);
  QuietNotifier notifier;
  uint32_t operators = 0;
  // A page whose content fails part-way shows what was drawn before the failure.
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    const PdfObject page_object = GetPageByIndex(*document.Pdf(), page);
    const ContentScopeHandle scope = MakeCounted<PageContentScope>(ctx, page_object);
    DisplayList list(ctx, scope);
    operators = DrawPageContent(ctx, *painter, key->matrix, list, document.Caches(), notifier,
                                &copier);
  });
  if (error && IsQuietError(*error)) ThrowError(ctx, *error);
  view.dirty_rect = visible;
  const int32_t count = static_cast<int32_t>(operators) + 1;
  copier.Copy(count);
  {
    SemaphoreLock lock(view.surface_lock);
    view.progress.Advance(count);
    view.last_complete_count = count;
  }
  return false;
}

}  // namespace scryva
