#include "viewer/view/pen_postings.h"

#include "runtime/accounted_memory.h"
#include "runtime/queue_item.h"
#include "runtime/task_semaphore.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/view/view_command_posting.h"

namespace scryva {
namespace {

class PenDownItem final : public QueueItem {
 public:
  PenDownItem(RenderedDocumentView& view, int32_t mode, int32_t x, int32_t y)
      : view_(view), mode_(mode), x_(x), y_(y) {}
  // A view that goes with the item still queued must not keep pointing at it.
  ~PenDownItem() override {
    if (view_.pending_pen_down_item == this) view_.pending_pen_down_item = nullptr;
  }
  void Run(EngineContext&) override {
    SemaphoreLock lock(view_.ViewLock());
    if (view_.pending_pen_down_item == this) view_.pending_pen_down_item = nullptr;
    const int32_t mode = mode_ == -1 ? view_.default_pen_mode : mode_;
    const PenHandlers& pen = view_.pen_handlers;
    if (pen.down != nullptr) pen.down(view_, mode, x_, y_);
    if (merged_move_ && pen.move != nullptr) pen.move(view_, merged_x_, merged_y_);
  }
  void MergeMove(int32_t x, int32_t y) {
    merged_move_ = true;
    merged_x_ = x;
    merged_y_ = y;
  }

 private:
  RenderedDocumentView& view_;
  int32_t mode_;
  int32_t x_;
  int32_t y_;
  bool merged_move_ = false;
  int32_t merged_x_ = 0;
  int32_t merged_y_ = 0;
};

class PenUpItem final : public QueueItem {
 public:
  PenUpItem(RenderedDocumentView& view, int32_t x, int32_t y) : view_(view), x_(x), y_(y) {}
  void Run(EngineContext&) override {
    SemaphoreLock lock(view_.ViewLock());
    if (view_.pen_handlers.up != nullptr) view_.pen_handlers.up(view_, x_, y_);
    view_.State().Update();
  }

 private:
  RenderedDocumentView& view_;
  int32_t x_;
  int32_t y_;
};

class CaptureLostItem final : public QueueItem {
 public:
  explicit CaptureLostItem(RenderedDocumentView& view) : view_(view) {}
  void Run(EngineContext&) override {
    SemaphoreLock lock(view_.ViewLock());
    if (view_.pen_handlers.cancel != nullptr) view_.pen_handlers.cancel(view_);
    view_.State().Update();
  }

 private:
  RenderedDocumentView& view_;
};

bool PenGestureUnderWay(const RenderedDocumentView& view) {
  return view.pending_pen_down_item != nullptr || view.pen_down;
}

}  // namespace

void EnqueuePenDown(RenderedDocumentView& view, int32_t mode, int32_t x, int32_t y) {
  PostToView(view, [mode, x, y](RenderedDocumentView& target) {
    AccountedPtr<PenDownItem> item =
        MakeAccounted<PenDownItem>(target.State().Context(), target, mode, x, y);
    PenDownItem* posted = item.get();
    target.Queue().Post(item);
    target.pending_pen_down_item = posted;
  });
}

void EnqueuePenMove(RenderedDocumentView& view, int32_t x, int32_t y) {
  PostToView(view, [x, y](RenderedDocumentView& target) {
    if (target.pending_pen_down_item != nullptr) {
      static_cast<PenDownItem*>(target.pending_pen_down_item)->MergeMove(x, y);
    } else {
      target.PostPenMove(x, y);
    }
  });
}

void EnqueuePenUp(RenderedDocumentView& view, int32_t x, int32_t y) {
  if (!PenGestureUnderWay(view)) return;
  PostToView(view, [x, y](RenderedDocumentView& target) {
    AccountedPtr<PenUpItem> item = MakeAccounted<PenUpItem>(target.State().Context(), target, x, y);
    target.Queue().Post(item);
    target.pending_pen_down_item = nullptr;
  });
}

void EnqueueCaptureLost(RenderedDocumentView& view) {
  if (!PenGestureUnderWay(view)) return;
  PostToView(view, [](RenderedDocumentView& target) {
    AccountedPtr<CaptureLostItem> item =
        MakeAccounted<CaptureLostItem>(target.State().Context(), target);
    target.Queue().Post(item);
    target.pending_pen_down_item = nullptr;
  });
}

}  // namespace scryva
