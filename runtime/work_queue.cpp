#include "runtime/work_queue.h"

#include <cassert>

#include "runtime/engine_context.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva {

WorkQueue::~WorkQueue() {
  // Its own task would go on running the queue's items after this returns.
  assert(task_.Get() != &ctx_.CurrentTask() && "a work queue is destroyed by another task");
  while (QueueItem* item = items_.First()) DeleteAccounted(ctx_, item);
  // The task may be inside an item: cancelling unwinds it there, and the item goes with it.
  task_.Destroy();
  DrainObjectList(ctx_, links_);
}

void WorkQueue::Wake() {
  running_ = true;
  event_.Set();
}

void WorkQueue::Serve() {
  for (;;) {
    while (items_.IsEmpty()) {
      std::optional<ErrorRecord> error = TryRun(ctx_, [&] {
        ArenaCheckpoint checkpoint(ctx_.CurrentTask().TransientArena());
        event_.Wait();
        if (hooks_ != nullptr) hooks_->IdlePass(ctx_);
      });
      running_ = false;
      if (error) PassError(*error);
    }
    RunQueuedItems();
  }
}

void WorkQueue::PassError(const ErrorRecord& error) {
  if (error.IsRuntime(kCancelled)) ThrowError(ctx_, error);
  if (hooks_ != nullptr) hooks_->ReportError(ctx_, error);
}

void WorkQueue::RunQueuedItems() {
  while (QueueItem* item = items_.First()) {
    item->Unlink();
    AccountedPtr<QueueItem> owned(item, AccountedDeleter(ctx_));
    item_being_run_ = item;
    std::optional<ErrorRecord> error = TryRun(ctx_, [&] {
      ArenaCheckpoint checkpoint(ctx_.CurrentTask().TransientArena());
      item->Run(ctx_);
    });
    item_being_run_ = nullptr;
    owned.reset();
    // A cancel is the serving task's own; any other error was the item's.
    if (error) PassError(*error);
  }
}

}  // namespace scryva
