#include "viewer/view/view_command_posting.h"

#include "runtime/deadline.h"
#include "runtime/drive_loops.h"
#include "runtime/engine_client.h"

namespace scryva {
namespace {

// How long the main task gives the view to take a command and then to render, the least it
// renders, and the time left for the page views' copies before the one repaint.
constexpr int32_t kTakeAndRenderMs = 200;
constexpr int32_t kLeastRenderMs = 10;
constexpr int32_t kSettleMs = 20;

bool InputPending(EngineContext& ctx) {
  EngineClient* client = ctx.Client();
  return client != nullptr && client->IsInputPending();
}

}  // namespace

RequestToken::RequestToken(RenderedDocumentView& view) : link_(view) {
  ++view.State().posting_count;
}

void RequestToken::Release() {
  if (!held_) return;
  held_ = false;
  RenderedDocumentView* view = link_.Get();
  if (view == nullptr) return;
  // The last request out wakes the view's task for a pass: what it held back while requests
  // were outstanding (a repaint, a progress copy) is due now, and a main task waiting for the
  // view to stir sees its queue busy.
  if (--view->State().posting_count == 0) view->Queue().Wake();
}

void FlagRedrawPending(RenderedDocumentView& view) {
  view.State().grid.ForEachPageView([](PageView& page_view) { page_view.redraw_pending = true; });
}

void PostViewerCommand(RenderedDocumentView& view, PostingPayload& payload) {
  EngineContext& ctx = view.State().Context();
  TargetLink<RenderedDocumentView> link(view);
  RequestToken token(view);
  const Deadline long_deadline(ctx, kTakeAndRenderMs);
  const Deadline short_deadline(ctx, kLeastRenderMs);
  payload.Post(link.TargetOrThrow(ctx));
  // The view takes the command...
  WaitForQueueIdle(ctx, link.TargetOrThrow(ctx).Queue(), long_deadline);
  // ...its render jobs have a first turn...
  RunTasksUntilDeadline(ctx, short_deadline);
  // ...and go on while the view has nothing else to do and the user waits for nothing.
  {
    TargetLink<RenderedDocumentView> watch(link.TargetOrThrow(ctx));
    RunTasksUntil(ctx, [&] {
      RenderedDocumentView* target = watch.Get();
      return target == nullptr || !target->Queue().IsIdle() || InputPending(ctx) ||
             long_deadline.HasPassed();
    });
  }
  token.Release();
  FlagRedrawPending(link.TargetOrThrow(ctx));
  RunTasksFor(ctx, kSettleMs);
  link.TargetOrThrow(ctx).State().FlushDirtyRect();
}

void RunOrPostViewCall1(ViewCallback1 callback, RenderedDocumentView& view) {
  RunOrPostViewCall(view, [callback](RenderedDocumentView& v) { callback(v); });
}

void RunOrPostViewCommand(ViewCallbackInt callback, RenderedDocumentView& view, int32_t value) {
  RunOrPostViewCall(view, [callback, value](RenderedDocumentView& v) { callback(v, value); });
}

void RunOrPostViewCall3(ViewCallbackInts callback, RenderedDocumentView& view, int32_t a,
                        int32_t b) {
  RunOrPostViewCall(view, [callback, a, b](RenderedDocumentView& v) { callback(v, a, b); });
}

void RunOrPostViewCall2B(ViewCallbackByteView callback, uint8_t byte, RenderedDocumentView& view) {
  RunOrPostViewCall(view, [callback, byte](RenderedDocumentView& v) { callback(byte, v); });
}

void RunOrPostViewCall5A(ViewCallbackDistance callback, uint8_t byte, RenderedDocumentView& view,
                         int64_t distance, uint8_t last) {
  RunOrPostViewCall(view, [callback, byte, distance, last](RenderedDocumentView& v) {
    callback(byte, v, distance, last);
  });
}

void RunOrPostViewCall5B(ViewCallbackBar callback, RenderedDocumentView& view, uint8_t byte,
                         int32_t position, int32_t page, int32_t range) {
  RunOrPostViewCall(view, [callback, byte, position, page, range](RenderedDocumentView& v) {
    callback(v, byte, position, page, range);
  });
}

void RunOrPostViewCall2C(ViewCallbackViewByte callback, RenderedDocumentView& view, uint8_t byte) {
  RunOrPostViewCall(view, [callback, byte](RenderedDocumentView& v) { callback(v, byte); });
}

void RunOrPostViewCall4(ViewMemberCall function, RenderedDocumentView& view, int32_t argument) {
  RunOrPostViewCall(view,
                    [function, argument](RenderedDocumentView& v) { (v.*function)(argument); });
}

}  // namespace scryva
