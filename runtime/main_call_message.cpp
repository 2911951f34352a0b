#include "runtime/main_call_message.h"

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

void MainCallMessage::Dispatch() {
  Unlink();
  running_ = true;
  error_ = TryRun(ctx_, [&] { Run(ctx_); });
  running_ = false;
  // Whatever the call did, the poster wakes: an error of the call is the poster's to handle.
  done_.Set();
}

void RunQueuedMainCalls(EngineContext& ctx) {
  QueueList& queue = ctx.Scheduler().MainCallQueue();
  while (QueueItem* first = queue.First()) {
    // Only PostMainCallAndWait links into this queue.
    static_cast<MainCallMessage*>(first)->Dispatch();
  }
}

void PostMainCallAndWait(EngineContext& ctx, MainCallMessage& message) {
  TaskScheduler& scheduler = ctx.Scheduler();
  if (scheduler.IsOnMainTask()) {
    message.Run(ctx);
    return;
  }
  scheduler.MainCallQueue().LinkAtHead(message);
  std::optional<ErrorRecord> cancelled;
  for (;;) {
    std::optional<ErrorRecord> error = TryRun(ctx, [&] { message.done_.Wait(); });
    if (!error) break;
    // Only a cancel ends the wait early. A call not begun is dropped; a call under way keeps
    // this stack (the message and whatever the call refers to) until it is over.
    cancelled = error;
    if (!message.IsRunning()) break;
  }
  message.Unlink();
  if (cancelled) ThrowError(ctx, *cancelled);
  if (message.error_) ThrowError(ctx, *message.error_);
}

}  // namespace scryva
