#include "runtime/task_semaphore.h"

#include <cassert>

#include "runtime/engine_context.h"

namespace scryva {
namespace {

// Gives the unit back when a wait for it ends in an error (a cancel): the waiter took it
// from the count before blocking and will never use it.
class UnitReturn {
 public:
  explicit UnitReturn(int32_t& count) : count_(count) {}
  UnitReturn(const UnitReturn&) = delete;
  UnitReturn& operator=(const UnitReturn&) = delete;
  ~UnitReturn() {
    if (armed_) ++count_;
  }
  void Disarm() { armed_ = false; }

 private:
  int32_t& count_;
  bool armed_ = true;
};

}  // namespace

TaskSemaphore::~TaskSemaphore() {
  assert(waiters_.IsEmpty() && "a semaphore goes away while tasks wait on it");
}

void TaskSemaphore::Acquire() {
  TaskScheduler& scheduler = ctx_.Scheduler();
  if (scheduler.IsOnMainTask()) {
    scheduler.DriveMainTaskUntil([this] { return count_ > 0; });
    --count_;
    return;
  }
  if (--count_ >= 0) return;
  UnitReturn unit_return(count_);
  scheduler.BlockCurrentTask(waiters_);
  unit_return.Disarm();
}

void TaskSemaphore::Release() {
  ++count_;
  // The unit goes straight to the longest waiting task, which already counted it.
  if (count_ <= 0 && !waiters_.IsEmpty()) ctx_.Scheduler().MakeTaskRunnable(*waiters_.Head());
}

}  // namespace scryva
