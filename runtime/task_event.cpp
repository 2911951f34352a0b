#include "runtime/task_event.h"

#include <cassert>

#include "runtime/engine_context.h"

namespace scryva {

TaskEvent::~TaskEvent() {
  assert(waiters_.IsEmpty() && "an event goes away while tasks wait on it");
}

void TaskEvent::Set() {
  signalled_ = true;
  TaskScheduler& scheduler = ctx_.Scheduler();
  if (manual_reset_) {
    while (!waiters_.IsEmpty()) scheduler.MakeTaskRunnable(*waiters_.Head());
  } else if (!waiters_.IsEmpty()) {
    scheduler.MakeTaskRunnable(*waiters_.Head());
    signalled_ = false;
  }
}

void TaskEvent::Wait() {
  TaskScheduler& scheduler = ctx_.Scheduler();
  if (!signalled_) {
    if (!scheduler.IsOnMainTask()) {
      // The Set that wakes the task has already cleared an automatic-reset event.
      scheduler.BlockCurrentTask(waiters_);
      return;
    }
    scheduler.DriveMainTaskUntil([this] { return signalled_; });
  }
  if (!manual_reset_) signalled_ = false;
}

}  // namespace scryva
