#include "viewer/view/rendered_document_view.h"

#include <utility>

#include "pdf/objects/pdf_document.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"
#include "runtime/task.h"
#include "runtime/task_handle.h"
#include "runtime/task_scheduler.h"
#include "runtime/try_frame.h"
#include "viewer/paint/blit_page_slots.h"
#include "viewer/paint/highlight_overlay.h"
#include "viewer/session/busy_state.h"
#include "viewer/session/drawing_target_scope.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/view_zoom.h"
#include "viewer/window/window_operations.h"

namespace scryva {
namespace {

// The view's task: it serves the view's queue until it is cancelled.
class ViewTask final : public Task {
 public:
  ViewTask(EngineContext& ctx, WorkQueue& queue)
      : Task(ctx, kArenaBlockSize, kArenaLargeThreshold, kStackSize), queue_(queue) {}
  void Run(EngineContext&) override { queue_.Serve(); }

  static constexpr size_t kArenaBlockSize = 1'024;
  static constexpr size_t kArenaLargeThreshold = 256;
  static constexpr size_t kStackSize = 16'384;

 private:
  WorkQueue& queue_;
};

// The host keeps full screen while pages render.
constexpr bool kKeepFullScreen = true;

}  // namespace

RenderedDocumentView::RenderedDocumentView(const DocumentViewRequest& request,
                                           PageSlotRenderer& renderer,
                                           LayoutReflowSource* reflow)
    : ctx_(request.ctx),
      document_(request.document),
      session_(request.session),
      view_lock_(request.ctx, 1),
      state_(request.ctx, request.document, this, renderer, reflow, request.window_width,
             request.window_height, request.horizontal_bar_mode, request.horizontal_bar_height,
             request.vertical_bar_mode, request.vertical_bar_width) {
  document_.AddObserver(*this);
  PageTable& table = state_.Table();
  table.AddObserver(*this);
  admission_listener_.function = &RenderedDocumentView::PagesAdmitted;
  admission_listener_.view = this;
  table.Admission().AddListener(admission_listener_);
  pen_handlers = DocumentViewPenHandlers();
  pen_move = pen_handlers.move;

  queue_ = MakeAccounted<WorkQueue>(ctx_, ctx_);
  queue_->SetHooks(this);
  queue_->SetTask(MakeTask<ViewTask>(ctx_, *queue_));
  queue_->TaskOwned().Start();

  SemaphoreLock lock(view_lock_);
  FollowOpenAction();
  state_.Update();
}

RenderedDocumentView::~RenderedDocumentView() {
  dying_ = true;
  // The jobs first: they may be drawing through the view state. Then the task, which may be
  // waiting inside an update of the view state. Both unwind while the state still stands,
  // and what they leave behind only counts (the view is dying): nothing signals the queue.
  state_.render_jobs.DestroyJobs();
  queue_.reset();
  DrainObjectList(ctx_, links_);
  PageTable& table = state_.Table();
  table.Admission().RemoveListener(admission_listener_);
  table.RemoveObserver(*this);
  document_.RemoveObserver(*this);
  // Its page views and layout go with the state (a member); the viewer's busy level that
  // this view began must end with it.
  if (busy_count_ != 0) {
    busy_count_ = 0;
    TryRun(ctx_, [&] { ViewerEndBusy(session_, kKeepFullScreen); });
  }
}

void RenderedDocumentView::FollowOpenAction() {
  if (session_.follow_open_action == nullptr || document_.Pdf() == nullptr) return;
  const std::optional<ErrorRecord> error = TryRun(ctx_, [&] {
    const PdfObject action = document_.Pdf()->GetCatalog().Get("OpenAction");
    if (!action.IsNull()) session_.follow_open_action(session_, *this, action);
  });
  // The view stays where the first layout put it; only a cancel goes on.
  if (error && error->IsRuntime(kCancelled)) ThrowError(ctx_, *error);
}

ViewMenuFacts RenderedDocumentView::MenuFacts() const {
  const PageLayout& layout = state_.Layout();
  ViewMenuFacts facts;
  facts.current_page = layout.current_page;
  facts.layout_mode = state_.view.params.layout_mode;
  facts.zoom_mode = state_.view.params.zoom_mode;
  facts.default_pen_mode = default_pen_mode;
  facts.can_go_to_next_page = CanGoToNextPage(layout);
  facts.can_go_to_previous_page = CanGoToPreviousPage(layout);
  return facts;
}

void RenderedDocumentView::StartFirstUpdate() {
  state_.grid_dirty = true;
  render_mode = 2;
  Wake();
}

void RenderedDocumentView::ToggleZoomRectangleMode(int32_t) {
  default_pen_mode = ToggledZoomRectanglePenMode(default_pen_mode);
}

void RenderedDocumentView::PostPenMove(int32_t x, int32_t y) {
  pending_pen_x_ = x;
  pending_pen_y_ = y;
  pen_move_pending_ = true;
  Wake();
}

void RenderedDocumentView::PostResize(int32_t width, int32_t height) {
  pending_width_ = width;
  pending_height_ = height;
  resize_pending_ = true;
  Wake();
}

void RenderedDocumentView::Wake() {
  if (dying_ || !queue_) return;
  queue_->Wake();
}

void RenderedDocumentView::IdlePass(EngineContext&) {
  if (pen_move_pending_) {
    pen_move_pending_ = false;
    SemaphoreLock lock(view_lock_);
    if (pen_move != nullptr) pen_move(*this, pending_pen_x_, pending_pen_y_);
  }
  if (resize_pending_) {
    resize_pending_ = false;
    SemaphoreLock lock(view_lock_);
    ResizeKeepingAnchor(state_, pending_width_, pending_height_);
  }
  if (parked_busy_count_) {
    const int32_t count = *parked_busy_count_;
    parked_busy_count_.reset();
    ApplyBusyCount(count);
  }
  if (state_.view.layout_dirty || state_.grid_dirty) {
    SemaphoreLock lock(view_lock_);
    state_.Update();
  }
}

void RenderedDocumentView::ReportError(EngineContext&, const ErrorRecord& error) {
  // The view's errors show nothing: its next pass tries again.
  ++swallowed_errors;
  last_swallowed_error = error;
}

void RenderedDocumentView::SetBusyCount(bool defer, int32_t rendering) {
  // A dying view's page views count themselves out as they go; nothing may wake its task
  // or call the host now, and the destructor ends the busy level it shows.
  if (dying_) return;
  if (defer) {
    parked_busy_count_ = rendering;
    Wake();
    return;
  }
  parked_busy_count_.reset();
  ApplyBusyCount(rendering);
}

void RenderedDocumentView::ApplyBusyCount(int32_t count) {
  const int32_t before = busy_count_;
  busy_count_ = count;
  if (before == 0 && count != 0) ViewerBeginBusy(session_, kKeepFullScreen);
  if (before != 0 && count == 0) ViewerEndBusy(session_, kKeepFullScreen);
}

void RenderedDocumentView::RepaintRect(const IntRect& rect) {
  TargetLink<RenderedDocumentView> link(*this);
  ViewerSession& session = session_;
  CallOnMainTask(ctx_, [&] {
    RenderedDocumentView* view = link.Get();
    if (view == nullptr) ThrowError(ctx_, ErrorRecord{kViewerDomain, 2, 1});
    DrawingTargetScope scope(session, session.Window(kDocumentWindow), 0);
    if (scope.Target() != nullptr) BlitPageSlots(view->state_, *scope.Target(), rect);
    scope.End();
  });
}

void RenderedDocumentView::PaintWindow(DrawingTarget& target, const IntRect& clip) {
  BlitPageSlots(state_, target, clip);
}

bool RenderedDocumentView::Settled() const {
  const PageViewOwner::Counts& counts = state_.render_jobs.counts;
  return counts.waiting + counts.claimed + counts.rendering == 0 && queue_ != nullptr &&
         queue_->IsIdle();
}

void RenderedDocumentView::LayoutShown() {
  const PageLayout& layout = state_.Layout();
  UpdateScrollBars(session_, layout.view_transform.MapRect(layout.extent),
                   layout.view_transform.MapRect(layout.view_rect));
  UpdatePageNumberControl(session_, layout.current_page, layout.scale);
}

void RenderedDocumentView::PageGeometryChanged() {
  state_.view.params_changed = true;
  state_.view.layout_dirty = true;
  Wake();
}

void RenderedDocumentView::PagesAdmitted(PageAdmissionListener* listener) {
  RenderedDocumentView& view = *static_cast<AdmissionListener*>(listener)->view;
  // Pages that were held back can show now: the grid's page views are refreshed.
  view.state_.grid_dirty = true;
  view.Wake();
}

void RenderedDocumentView::BeforeHighlightChange() {
  // The old outline painted once more leaves the surfaces as they were without it.
  state_.grid.ForEachPageView([&](PageView& page_view) {
    PageViewHandle hold(ctx_, &page_view);
    SemaphoreLock surface(page_view.surface_lock);
    PageOverlay& overlay = *page_view.overlay;
    SemaphoreLock lock(overlay.lock);
    PaintHighlightOverlayOnSurface(overlay);
    overlay.Reset();
  });
}

void RenderedDocumentView::AfterHighlightChange() {
  state_.grid.ForEachPageView([&](PageView& page_view) {
    PageViewHandle hold(ctx_, &page_view);
    SemaphoreLock surface(page_view.surface_lock);
    PageOverlay& overlay = *page_view.overlay;
    SemaphoreLock lock(overlay.lock);
    UpdateSelectionCapture(overlay);
    PaintHighlightOverlayOnSurface(overlay);
  });
}

DocumentView* MakeRenderedDocumentView(const DocumentViewRequest& request) {
  ViewerSession& session = request.session;
  if (session.page_slot_renderer == nullptr) ThrowRuntimeError(request.ctx, kOutOfRange);
  return NewAccounted<RenderedDocumentView>(request.ctx, request, *session.page_slot_renderer,
                                            session.layout_reflow_source);
}

}  // namespace scryva
