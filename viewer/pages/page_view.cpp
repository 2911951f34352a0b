#include "viewer/pages/page_view.h"

#include "document/selection/selection_path.h"
#include "runtime/engine_context.h"
#include "runtime/task_scheduler.h"

namespace scryva {

PageOverlay::PageOverlay(PageView& view) : page_view(view), lock(view.Context(), 1) {}

PageOverlay::~PageOverlay() = default;

void PageOverlay::Reset() {
  captured.reset();
  capture_pending = true;
}

PageView::PageView(EngineContext& ctx, PageViewOwner& owner, int32_t page_index)
    : ctx_(ctx),
      owner_(owner),
      page_index_(page_index),
      progress(ctx),
      redraw_deadline(ctx, 100),
      surface_lock(ctx, 1),
      overlay(MakeAccounted<PageOverlay>(ctx, *this)) {
  SetState(false, owner.IsPageAvailable(page_index) ? kPageViewWaiting : kPageViewDone);
}

PageView::~PageView() {
  // The counts and the busy level must not keep a page view that is gone; the view's task
  // applies the busy level, since the last handle may go on any task.
  SetState(true, kPageViewDone);
}

IntRect PageView::SurfaceRect() const {
  const ViewSurface* shown = surface.Get();
  if (shown == nullptr) return {};
  return {surface_origin_x, surface_origin_y, surface_origin_x + shown->Width(),
          surface_origin_y + shown->Height()};
}

void PageView::CancelRendering() {
  Task* task = rendering_task_;
  rendering_task_ = nullptr;
  if (task != nullptr && task != &ctx_.CurrentTask()) ctx_.Scheduler().CancelTask(*task);
}

void PageView::SetState(bool defer, int32_t new_state) {
  // The cancelled render unwinds before this returns, and its clean-up may move the state
  // itself: the old state is read after it.
  if (IsRenderingState(state_) && !IsRenderingState(new_state)) CancelRendering();
  const int32_t old_state = state_;
  if (IsRenderingState(new_state) && !IsRenderingState(old_state)) {
    rendering_task_ = &ctx_.CurrentTask();
  }
  state_ = new_state;
  PageViewOwner::Counts& counts = owner_.PageViewCounts();
  const int32_t rendering_before = counts.rendering;
  auto count_of = [&](int32_t state) -> int32_t* {
    if (state == kPageViewWaiting) return &counts.waiting;
    if (state == kPageViewClaimed) return &counts.claimed;
    if (IsRenderingState(state)) return &counts.rendering;
    return nullptr;
  };
  if (int32_t* count = count_of(old_state)) --*count;
  if (int32_t* count = count_of(new_state)) ++*count;
  if (IsRenderingState(new_state) && !IsRenderingState(old_state)) ++counts.renders_started;
  if (counts.rendering != rendering_before) owner_.SetBusyCount(defer, counts.rendering);
}

}  // namespace scryva
