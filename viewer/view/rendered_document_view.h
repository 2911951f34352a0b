#pragma once
// The document view proper: a task of its own lays the document out, keeps the page views of
// the visible cells, starts render jobs for them and repaints the window. The user interface
// never changes the view directly: it posts work to the view's queue, or sets a pending value
// (a pen move, a resize) and wakes the task, which applies it in its next idle pass.

#include <cstdint>
#include <optional>

#include "runtime/accounted_memory.h"
#include "runtime/error_record.h"
#include "runtime/queue_item.h"
#include "runtime/task_semaphore.h"
#include "runtime/work_queue.h"
#include "viewer/document/page_table.h"
#include "viewer/document/viewer_document.h"
#include "viewer/layout/view_params.h"
#include "viewer/pages/view_state.h"
#include "viewer/session/document_view.h"
#include "viewer/view/pen_handlers.h"

namespace scryva {

class LayoutReflowSource;
class PageSlotRenderer;

// What the pen's drag over the document remembers between its down and its up.
struct PenGesture {
  // 0: the drag pans the document; 2: it draws a zoom rectangle.
  int32_t mode = 0;
  // The pen left its down point at some move: the up is no tap.
  bool moved = false;
  PixelPoint down_point;
  // The page under the pen at its down, and the point of that page's space there.
  int32_t page = 0;
  FixedPoint page_point;
  // Panning: the page point held under the pen, shown where the pen is.
  std::optional<ViewPosition> drag_anchor;
  // Drawing: the rectangle so far, in window-oriented layout coordinates.
  WideRect zoom_rect;
};

class RenderedDocumentView final : public DocumentView,
                                   public ViewStateOwner,
                                   public PageTableObserver,
                                   public DocumentObserver,
                                   private WorkQueueHooks {
 public:
  // Lays the document out at its first position (the open action, when the catalog has one
  // and the session can follow it), starts the view's task and the first renders.
  RenderedDocumentView(const DocumentViewRequest& request, PageSlotRenderer& renderer,
                       LayoutReflowSource* reflow = nullptr);
  // The view is marked dying first, so that nothing it tears down wakes its task or changes
  // the viewer's busy state; its render jobs are cancelled, its task and queue go, then its
  // page views and layout; a busy level it began ends.
  ~RenderedDocumentView() override;

  ViewMenuFacts MenuFacts() const override;
  // The open job installed the view: the grid is rebuilt and rendered with render mode 2.
  void StartFirstUpdate() override;
  void PaintWindow(DrawingTarget& target, const IntRect& clip) override;
  void ResizeWindow(int32_t width, int32_t height) override { PostResize(width, height); }
  bool Settled() const override;

  // --- The posting side (any task). At most one move and one resize wait at any time.
  void PostPenMove(int32_t x, int32_t y);
  void PostResize(int32_t width, int32_t height);
  // Asks the task for an idle pass.
  void Wake();

  ViewState& State() { return state_; }
  WorkQueue& Queue() { return *queue_; }
  // Held around every direct use of the view state outside the view's task.
  TaskSemaphore& ViewLock() { return view_lock_; }
  // The links that learn when the view goes away.
  QueueList& Links() { return links_; }
  ViewerSession& Session() const { return session_; }
  // The rendering count the viewer's busy state reflects.
  int32_t BusyCount() const { return busy_count_; }

  // 2: the pen's next drag draws a zoom rectangle; 0: it pans.
  int32_t default_pen_mode = 0;
  // Quick Zoom, as a bound call of the view (the argument is not used).
  void ToggleZoomRectangleMode(int32_t argument);

  // Handed to page rendering unchanged; the open job sets 2.
  int32_t render_mode = 0;
  // The pen-move handling of the pen input, called with the latest pending point.
  void (*pen_move)(RenderedDocumentView& view, int32_t x, int32_t y) = nullptr;
  // The pen's down, merged move, up and cancel, run by the posted pen items.
  PenHandlers pen_handlers;
  // The posted pen-down item that has not run yet (moves merge into it), or null.
  QueueItem* pending_pen_down_item = nullptr;
  // Set by the pen input between its down and its up.
  bool pen_down = false;
  // The drag in progress (meaningful while `pen_down`).
  PenGesture pen;
  // Errors the task swallowed (its error report shows nothing), for tracing.
  int32_t swallowed_errors = 0;
  std::optional<ErrorRecord> last_swallowed_error;

  // --- ViewStateOwner
  void SetBusyCount(bool defer, int32_t rendering) override;
  void RepaintRect(const IntRect& rect) override;
  void RequestAttention() override { Wake(); }
  void LayoutShown() override;

  // --- PageTableObserver: an exact page differs from its estimate.
  void PageGeometryChanged() override;
  // --- DocumentObserver: the document's highlight changes.
  void BeforeHighlightChange() override;
  void AfterHighlightChange() override;

 private:
  struct AdmissionListener : PageAdmissionListener {
    RenderedDocumentView* view = nullptr;
  };

  // --- WorkQueueHooks
  void IdlePass(EngineContext& ctx) override;
  void ReportError(EngineContext& ctx, const ErrorRecord& error) override;

  void ApplyBusyCount(int32_t count);
  void FollowOpenAction();
  static void PagesAdmitted(PageAdmissionListener* listener);

  EngineContext& ctx_;
  ViewerDocument& document_;
  ViewerSession& session_;
  QueueList links_;
  TaskSemaphore view_lock_;
  ViewState state_;
  bool pen_move_pending_ = false;
  int32_t pending_pen_x_ = 0;
  int32_t pending_pen_y_ = 0;
  bool resize_pending_ = false;
  int32_t pending_width_ = 0;
  int32_t pending_height_ = 0;
  int32_t busy_count_ = 0;
  // A count set from another task, applied by the next idle pass.
  std::optional<int32_t> parked_busy_count_;
  bool dying_ = false;
  AdmissionListener admission_listener_;
  AccountedPtr<WorkQueue> queue_;
};

// The session's factory for this view: the renderer and reflow come from the session's plugs.
DocumentView* MakeRenderedDocumentView(const DocumentViewRequest& request);

}  // namespace scryva
