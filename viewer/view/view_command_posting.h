#pragma once
// How a command of the user interface reaches a document view. The view is changed only on
// its own task: a command is a typed call of a view operation (a command functor) carried by
// one queue item. Off the main task (a task that already works on the view) the call is made
// at once; on the main task it is posted to the view's queue, and the main task then gives
// the view and its render jobs a bounded time, so that the command has been taken and its
// result is on the screen, drawn once, when the entry returns: at most about 200 ms for the
// view to take it, at least 10 ms and, while the view stays idle, up to 200 ms to render (cut
// short by pending input), then 20 ms more before the one repaint.

#include <cstdint>
#include <utility>

#include "runtime/accounted_memory.h"
#include "runtime/queue_item.h"
#include "runtime/task_scheduler.h"
#include "runtime/task_semaphore.h"
#include "viewer/view/rendered_document_view.h"

namespace scryva {

// What a posting puts on the view's queue.
class PostingPayload {
 public:
  virtual void Post(RenderedDocumentView& view) = 0;

 protected:
  ~PostingPayload() = default;
};

// The posting protocol, on the main task. Errors of the posting itself reach the caller:
// out of memory, and "PDFViewer" code 2 when the view goes away while the main task waits.
// The view's posting count is raised for the duration, so that nothing repaints the window
// before the one repaint at the end.
void PostViewerCommand(RenderedDocumentView& view, PostingPayload& payload);

// The posting protocol with `make` (view) as its payload: it puts the item on the view's queue.
template <class Make>
void PostToView(RenderedDocumentView& view, Make make) {
  struct Payload final : PostingPayload {
    explicit Payload(Make& m) : make_item(m) {}
    void Post(RenderedDocumentView& target) override { make_item(target); }
    Make& make_item;
  } payload(make);
  PostViewerCommand(view, payload);
}

// The view's posting count raised while a command is posted. The count is lowered through a
// link to the view: a view destroyed meanwhile is not written to. The release that brings the
// count to 0 wakes the view's task (its queue's running flag set, its event signalled).
class RequestToken {
 public:
  explicit RequestToken(RenderedDocumentView& view);
  RequestToken(const RequestToken&) = delete;
  RequestToken& operator=(const RequestToken&) = delete;
  ~RequestToken() { Release(); }
  void Release();

 private:
  TargetLink<RenderedDocumentView> link_;
  bool held_ = true;
};

// Marks every page view of the view's grid to copy its next progress at once.
void FlagRedrawPending(RenderedDocumentView& view);

// The item of a command functor: when the view's task runs it, the call is made under the
// view lock and the view is brought up to date after it. A call that raises an error skips
// the update; what it changed stays pending for the next one.
template <class Call>
class ViewCallItem final : public QueueItem {
 public:
  ViewCallItem(RenderedDocumentView& view, Call call) : view_(view), call_(std::move(call)) {}
  void Run(EngineContext&) override {
    SemaphoreLock lock(view_.ViewLock());
    call_(view_);
    view_.State().Update();
  }

 private:
  RenderedDocumentView& view_;
  Call call_;
};

// Runs a command functor at once off the main task, or posts it from the main task.
template <class Call>
void RunOrPostViewCall(RenderedDocumentView& view, Call call) {
  EngineContext& ctx = view.State().Context();
  if (!ctx.Scheduler().IsOnMainTask()) {
    call(view);
    return;
  }
  PostToView(view, [&call](RenderedDocumentView& target) {
    AccountedPtr<ViewCallItem<Call>> item =
        MakeAccounted<ViewCallItem<Call>>(target.State().Context(), target, call);
    target.Queue().Post(item);
  });
}

// The wrappers by functor shape. The bytes that some shapes carry are passed to the
// callback as given; the callbacks of the viewer ignore them.
using ViewCallback1 = void (*)(RenderedDocumentView& view);
using ViewCallbackInt = void (*)(RenderedDocumentView& view, int32_t value);
using ViewCallbackInts = void (*)(RenderedDocumentView& view, int32_t a, int32_t b);
using ViewCallbackByteView = void (*)(uint8_t byte, RenderedDocumentView& view);
using ViewCallbackDistance = void (*)(uint8_t byte, RenderedDocumentView& view, int64_t distance,
                                      uint8_t last);
using ViewCallbackBar = void (*)(RenderedDocumentView& view, uint8_t byte, int32_t position,
                                 int32_t page, int32_t range);
using ViewCallbackViewByte = void (*)(RenderedDocumentView& view, uint8_t byte);
using ViewMemberCall = void (RenderedDocumentView::*)(int32_t argument);

void RunOrPostViewCall1(ViewCallback1 callback, RenderedDocumentView& view);
void RunOrPostViewCommand(ViewCallbackInt callback, RenderedDocumentView& view, int32_t value);
void RunOrPostViewCall3(ViewCallbackInts callback, RenderedDocumentView& view, int32_t a,
                        int32_t b);
void RunOrPostViewCall2B(ViewCallbackByteView callback, uint8_t byte, RenderedDocumentView& view);
void RunOrPostViewCall5A(ViewCallbackDistance callback, uint8_t byte, RenderedDocumentView& view,
                         int64_t distance, uint8_t last);
void RunOrPostViewCall5B(ViewCallbackBar callback, RenderedDocumentView& view, uint8_t byte,
                         int32_t position, int32_t page, int32_t range);
void RunOrPostViewCall2C(ViewCallbackViewByte callback, RenderedDocumentView& view, uint8_t byte);
// A bound call of a view operation with one argument.
void RunOrPostViewCall4(ViewMemberCall function, RenderedDocumentView& view, int32_t argument);
// The child-window layer's way of running a view operation on the view's task.
inline void PostViewCallback(RenderedDocumentView& view, ViewMemberCall function,
                             int32_t argument) {
  RunOrPostViewCall4(function, view, argument);
}

}  // namespace scryva
