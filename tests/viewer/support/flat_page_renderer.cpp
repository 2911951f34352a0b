#include "tests/viewer/support/flat_page_renderer.h"

#include <optional>

#include "runtime/engine_context.h"
#include "runtime/main_task_call.h"
#include "runtime/task_event.h"
#include "runtime/task_scheduler.h"
#include "viewer/layout/render_key.h"
#include "viewer/pages/page_view.h"
#include "viewer/pages/view_state.h"
#include "viewer/pages/view_surface.h"

namespace scryva::testing {

RgbColor FlatPageRenderer::PageColor(int32_t page) {
  static constexpr RgbColor kColors[] = {{214, 64, 64},  {64, 160, 72},  {64, 96, 214},
                                         {224, 176, 48}, {160, 64, 192}, {48, 184, 184}};
  return kColors[static_cast<uint32_t>(page) % 6];
}

bool FlatPageRenderer::RenderPageSlot(PageView& view) {
  const int32_t page = view.PageIndex();
  calls.push_back(page);
  const std::optional<IntRect> begun = BeginPageSlotRender(view);
  if (!begun) return false;
  // Page views of a document view always belong to its view state.
  ViewState& state = static_cast<ViewState&>(view.Owner());
  EngineContext& ctx = view.Context();
  const IntRect visible = *begun;
  const std::optional<RenderKey> key = view.key;
  if (RectIsEmpty(visible)) return false;
  ++renders[page];
  for (int i = 0; i < yields; ++i) ctx.Scheduler().SwitchTask();
  if (hold != nullptr) hold->Wait();
  {
    SemaphoreLock lock(view.surface_lock);
    const int32_t width = visible.x1 - visible.x0;
    const int32_t height = visible.y1 - visible.y0;
    CreateViewSurfaceFor(ctx, host_, view.surface, width, height);
    ViewSurface& surface = *view.surface.Get();
    CallOnMainTask(ctx, [&] { surface.Bitmap().FillRect({0, 0, width, height}, PageColor(page)); });
    view.surface_origin_x = visible.x0;
    view.surface_origin_y = visible.y0;
    view.surface_key = key;
    view.progress.Update(visible, kFixedOne, true, true);
    view.progress.Advance(1);
    view.last_complete_count = 1;
  }
  const IntRect shown = PageRectToWindow(state.Layout(), page, *key, view.SurfaceRect());
  state.AddDirtyRect(shown);
  state.FlushDirtyRect();
  std::deque<bool>& script = start_over[page];
  if (script.empty()) return false;
  const bool again = script.front();
  script.pop_front();
  return again;
}

}  // namespace scryva::testing
