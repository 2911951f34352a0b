#pragma once
// Waiting for something to happen.

#include "runtime/task_ring.h"

namespace scryva {

class EngineContext;

// Set by one task, waited for by others. A manual-reset event stays signalled until Reset
// and wakes every waiter; an automatic-reset event lets one wait through per Set: it wakes
// the longest waiting task and clears itself, or, with no waiter, stays signalled until the
// next Wait, which clears it.
//
// On the main task a wait does not block: it runs the other tasks (and the calls they post)
// until the event is signalled.
class TaskEvent {
 public:
  TaskEvent(EngineContext& ctx, bool manual_reset, bool signalled = false)
      : ctx_(ctx), signalled_(signalled), manual_reset_(manual_reset) {}
  TaskEvent(const TaskEvent&) = delete;
  TaskEvent& operator=(const TaskEvent&) = delete;
  // No task may still wait on the event.
  ~TaskEvent();

  void Set();
  void Reset() { signalled_ = false; }
  // Returns at once when signalled; otherwise until a Set wakes the task. Runtime code 3 when
  // the task is cancelled while waiting; on the main task, code 1 when the wait could never
  // end (see TaskScheduler::DriveMainTaskUntil).
  void Wait();

  bool IsSignalled() const { return signalled_; }
  bool IsManualReset() const { return manual_reset_; }
  int WaiterCount() const { return waiters_.Count(); }

 private:
  EngineContext& ctx_;
  bool signalled_;
  bool manual_reset_;
  TaskRing waiters_;
};

}  // namespace scryva
