#pragma once
// What the viewer keeps about one page while it lies in the visible cells of a view: its
// render state, how far its pixels are drawn, the pixels themselves and the overlay drawn
// over them. Page views are counted: the view's grid holds one handle per visible cell, and
// a render job holds another while it draws, so a page view lives on through relayouts and
// scrolls as long as its page stays visible.

#include <cstdint>
#include <optional>

#include "runtime/accounted_memory.h"
#include "runtime/counted_handle.h"
#include "runtime/deadline.h"
#include "runtime/fixed_rect.h"
#include "runtime/task_semaphore.h"
#include "viewer/layout/render_key.h"
#include "viewer/pages/progress_map.h"
#include "viewer/pages/view_surface.h"
#include "viewer/session/owned_slot.h"

namespace scryva {

class EngineContext;
class PageView;
class PageViewOwner;
class Task;
struct SelectionPath;

// The render states of a page view.
enum PageViewState : int32_t {
  kPageViewNew = 0,
  kPageViewWaiting = 1,         // to be rendered
  kPageViewClaimed = 2,         // by a render job, not yet drawing
  kPageViewRendering = 3,
  kPageViewRenderingRelaid = 4, // drawing, after the render's own relayout
  kPageViewDone = 5,            // or not shown
};

constexpr bool IsRenderingState(int32_t state) {
  return state == kPageViewRendering || state == kPageViewRenderingRelaid;
}

// What is drawn over a page view's surface: the outline of the document's highlight and the
// part of a zoom rectangle being dragged over this page.
struct PageOverlay {
  explicit PageOverlay(PageView& view);
  PageOverlay(const PageOverlay&) = delete;
  PageOverlay& operator=(const PageOverlay&) = delete;
  ~PageOverlay();

  // Frees the captured selection path; the next paint captures it again.
  void Reset();

  PageView& page_view;
  TaskSemaphore lock;
  // The selection path must be captured again.
  bool capture_pending = true;
  AccountedPtr<SelectionPath> captured;
  // The zoom rectangle's part over this page, in the surface's slot pixels.
  IntRect rect;
};

class PageView final : public CountedObject {
  // First, since the members below are built with it.
  EngineContext& ctx_;
  PageViewOwner& owner_;
  int32_t page_index_;
  int32_t state_ = 0;
  // Not owned; set only in the rendering states.
  Task* rendering_task_ = nullptr;

 public:
  // Starts waiting when the page's data is there, else done (the next refresh decides).
  PageView(EngineContext& ctx, PageViewOwner& owner, int32_t page_index);
  // Leaves the counts as if done (cancelling a render of another task) before going.
  ~PageView() override;

  // Moves to `state`, keeping the owner's counts and its busy level right. `defer`: the
  // caller is not the view's own task (a render job's clean-up, the teardown), so the busy
  // level is applied by the view's task later.
  void SetState(bool defer, int32_t new_state);
  // Cancels the recorded rendering task (when it is not the current one) and forgets it.
  void CancelRendering();

  EngineContext& Context() const { return ctx_; }
  PageViewOwner& Owner() const { return owner_; }
  int32_t PageIndex() const { return page_index_; }
  int32_t State() const { return state_; }
  Task* RenderingTask() const { return rendering_task_; }
  bool HasSurface() const { return surface.Get() != nullptr; }
  // {origin, origin + size} in slot pixels; empty without a surface.
  IntRect SurfaceRect() const;

  ProgressMap progress;
  // The key of the render in progress or last done, and the key the surface's pixels were
  // drawn for.
  std::optional<RenderKey> key;
  std::optional<RenderKey> surface_key;
  // The operator count of the render's last copy into the surface (0 until its first).
  int32_t last_blit_count = 0;
  // What the render drew since its last copy, in slot pixels.
  IntRect dirty_rect;
  // The part of the slot the current render must show, and the part it draws.
  IntRect visible_part;
  IntRect render_area;
  int32_t surface_origin_x = 0;
  int32_t surface_origin_y = 0;
  OwnedSlot<ViewSurface> surface;
  // The count at which the last complete render ended; never completed: kNeverCompleted.
  int32_t last_complete_count = kNeverCompleted;
  // The next progress report copies into the surface at once.
  bool redraw_pending = false;
  Deadline redraw_deadline;
  TaskSemaphore surface_lock;
  AccountedPtr<PageOverlay> overlay;

  static constexpr int32_t kNeverCompleted = 0x7FFFFFFF;
};

using PageViewHandle = CountedHandle<PageView>;

// An empty handle of the context: what a grid's cells start as.
inline PageViewHandle InitPageViewHandle(EngineContext&) { return PageViewHandle(); }

// What page views report to: the counts of the pool that renders them, the view's busy
// level, whether a page's data is there, and the session's host for their surfaces.
class PageViewOwner {
 public:
  // The counts of the page views waiting, claimed and rendering (states 3 and 4).
  struct Counts {
    int32_t waiting = 0;
    int32_t claimed = 0;
    int32_t rendering = 0;
    // Renders begun since the pool was made: what a page costs in drawing.
    uint32_t renders_started = 0;
  };
  virtual Counts& PageViewCounts() = 0;
  // The number of page views rendering changed.
  virtual void SetBusyCount(bool defer, int32_t rendering) = 0;
  virtual bool IsPageAvailable(int32_t page) = 0;

 protected:
  ~PageViewOwner() = default;
};

}  // namespace scryva
