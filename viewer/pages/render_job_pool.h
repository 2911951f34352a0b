#pragma once
// The background tasks that render a view's page views: each job takes the waiting page views
// one after the other and draws them; the view asks for enough jobs that at most three page
// views render at once, and a job ends by itself when nothing waits or the pool has more jobs
// than it wants.

#include <cstdint>

#include "runtime/heap_vector.h"
#include "runtime/task_event.h"
#include "runtime/task_handle.h"
#include "viewer/layout/page_layout.h"
#include "viewer/pages/page_view.h"

namespace scryva {

class EngineContext;
class PageSlotRenderer;
class PageViewGrid;

// At most this many page views render at once.
inline constexpr int32_t kMaxRenderingPageViews = 3;

// The jobs to add for `waiting` page views while `rendering` render: min(waiting, 3 -
// rendering), 0 from 3 rendering on.
int32_t RenderJobsToAdd(int32_t rendering, int32_t waiting);

class RenderJobPool {
 public:
  // The grid is the view's (the view swaps new grids into it); the renderer draws one slot.
  RenderJobPool(EngineContext& ctx, const PageViewGrid& grid, PageSlotRenderer& renderer);
  RenderJobPool(const RenderJobPool&) = delete;
  RenderJobPool& operator=(const RenderJobPool&) = delete;
  // Cancels every job still running (each unwinds at once) and deletes them all.
  ~RenderJobPool();

  // Wants `n` jobs: reaps the finished ones, starts new ones up to `n` and wakes them all.
  // Never stops a job; surplus jobs end at the end of their pass.
  void SetJobCount(int32_t n);
  // Deletes the jobs that have finished.
  void ReapFinishedTasks();
  // Cancels and deletes every job.
  void DestroyJobs();

  // The jobs that will take more page views: a job whose page view's render was cancelled
  // (a refresh sent the page view back to waiting) is ending, though it may not have been
  // told yet, or may still be unwinding, and counts no more.
  size_t JobCount() const;
  int32_t WantedJobs() const { return wanted_jobs_; }
  TaskEvent& WakeEvent() { return wake_event_; }
  const PageViewGrid& Grid() const { return grid_; }
  PageSlotRenderer& Renderer() const { return renderer_; }

  // The page views waiting, claimed and rendering (kept by PageView::SetState).
  PageViewOwner::Counts counts;
  // How far beyond the view a render draws, ahead of the pen's scrolling.
  LookAheadMargins margins;

  // What a job task asks for: its arena and its stack.
  static constexpr size_t kArenaBlockSize = 16'384;
  static constexpr size_t kArenaLargeThreshold = 4'096;
  static constexpr size_t kStackSize = 16'384;

 private:
  EngineContext& ctx_;
  const PageViewGrid& grid_;
  PageSlotRenderer& renderer_;
  // Manual reset: once set it stays set, and every pass of every job goes on.
  TaskEvent wake_event_;
  HeapVector<TaskHandle> jobs_;
  int32_t wanted_jobs_ = 0;
};

// Renders every page view of the grid that is claimed and that no task renders yet, first
// to last, until none is left: each one held by a handle (it may leave the grid meanwhile),
// in the rendering state while drawn, done afterwards (also when the render fails).
void RenderClaimedPageViews(const PageViewGrid& grid, PageSlotRenderer& renderer);

}  // namespace scryva
