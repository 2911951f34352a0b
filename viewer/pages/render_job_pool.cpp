#include "viewer/pages/render_job_pool.h"

#include <algorithm>
#include <optional>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/task_scheduler.h"
#include "runtime/try_frame.h"
#include "viewer/pages/page_slot_renderer.h"
#include "viewer/pages/page_view_grid.h"

namespace scryva {
namespace {

class RenderJob final : public Task {
 public:
  RenderJob(EngineContext& ctx, RenderJobPool& pool)
      : Task(ctx, RenderJobPool::kArenaBlockSize, RenderJobPool::kArenaLargeThreshold,
             RenderJobPool::kStackSize),
        pool_(pool) {}

  void Run(EngineContext& ctx) override {
    for (;;) {
      const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
        // Every pass lets the other tasks run first.
        ctx.Scheduler().RefillWorkBudget();
        ctx.Scheduler().SwitchTask();
        ArenaCheckpoint checkpoint(TransientArena());
        pool_.WakeEvent().Wait();
        RenderClaimedPageViews(pool_.Grid(), pool_.Renderer());
      });
      // A cancel ends the job; any other error only the pass.
      if (error && error->IsRuntime(kCancelled)) ThrowError(ctx, *error);
      pool_.ReapFinishedTasks();
      if (pool_.JobCount() > static_cast<size_t>(std::max(pool_.WantedJobs(), 0))) return;
      // The claim gives the next pass its page view.
      if (!ClaimWaitingPage(pool_.Grid())) return;
    }
  }

 private:
  RenderJobPool& pool_;
};

bool IsClaimedAndFree(const PageViewHandle& cell) {
  return cell && cell->State() == kPageViewClaimed && cell->RenderingTask() == nullptr;
}

}  // namespace

int32_t RenderJobsToAdd(int32_t rendering, int32_t waiting) {
  if (rendering >= kMaxRenderingPageViews) return 0;
  return std::max(0, std::min(waiting, kMaxRenderingPageViews - rendering));
}

RenderJobPool::RenderJobPool(EngineContext& ctx, const PageViewGrid& grid,
                             PageSlotRenderer& renderer)
    : ctx_(ctx), grid_(grid), renderer_(renderer), wake_event_(ctx, true), jobs_(ctx) {}

RenderJobPool::~RenderJobPool() { DestroyJobs(); }

void RenderJobPool::DestroyJobs() {
  // A cancelled job may reap the vector on its way out: take the handles out first.
  HeapVector<TaskHandle> jobs(ctx_);
  jobs.Swap(jobs_);
  jobs.Clear();
}

void RenderJobPool::SetJobCount(int32_t n) {
  wanted_jobs_ = n;
  ReapFinishedTasks();
  for (size_t live = JobCount(); live < static_cast<size_t>(std::max(n, 0)); ++live) {
    TaskHandle job = MakeTask<RenderJob>(ctx_, *this);
    TaskHandle& held = jobs_.EmplaceBack(std::move(job));
    held.Start();
  }
  wake_event_.Set();
}

size_t RenderJobPool::JobCount() const {
  size_t live = 0;
  for (size_t i = 0; i < jobs_.Size(); ++i) {
    if (jobs_[i] && jobs_[i]->IsStarted()) ++live;
  }
  return live;
}

void RenderJobPool::ReapFinishedTasks() {
  size_t kept = 0;
  for (size_t i = 0; i < jobs_.Size(); ++i) {
    if (jobs_[i] && jobs_[i]->IsFinished()) continue;
    if (kept != i) jobs_[kept] = std::move(jobs_[i]);
    ++kept;
  }
  // The finished ones were moved to the end (or left in place) and go now.
  jobs_.Resize(kept);
}

void RenderClaimedPageViews(const PageViewGrid& grid, PageSlotRenderer& renderer) {
  for (;;) {
    PageViewHandle view;
    for (size_t i = 0; i < grid.CellCount(); ++i) {
      if (IsClaimedAndFree(grid.Cell(i))) {
        view = grid.Cell(i);
        break;
      }
    }
    if (!view) return;
    EngineContext& ctx = view->Context();
    view->SetState(false, kPageViewRendering);
    const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
      while (renderer.RenderPageSlot(*view)) {
      }
    });
    if (error) {
      // Whatever ended the render, the page view is not drawing any more; the view's task
      // applies the busy level. A refresh that cancelled the render and sent the page view
      // back to waiting keeps it waiting, for the next job.
      if (IsRenderingState(view->State())) view->SetState(true, kPageViewDone);
      ThrowError(ctx, *error);
    }
    view->SetState(false, kPageViewDone);
  }
}

}  // namespace scryva
