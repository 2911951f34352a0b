#pragma once
// Keeping shared state to a limited number of tasks at a time.

#include <cstdint>

#include "runtime/task_ring.h"

namespace scryva {

class EngineContext;

// A counting semaphore of the cooperative tasks; with a count of 1 it is the engine's mutual
// exclusion between tasks. A negative count is the number of tasks waiting. Hold it through a
// SemaphoreLock. The count changes only in Acquire and Release, which never switch between
// reading and writing it.
//
// On the main task an acquisition does not block: it runs the other tasks until a unit is
// free.
class TaskSemaphore {
 public:
  TaskSemaphore(EngineContext& ctx, int32_t count) : ctx_(ctx), count_(count) {}
  TaskSemaphore(const TaskSemaphore&) = delete;
  TaskSemaphore& operator=(const TaskSemaphore&) = delete;
  // No task may still wait on the semaphore.
  ~TaskSemaphore();

  // Takes a unit, waiting while none is free (the longest waiting task is served first).
  // Runtime code 3 when the task is cancelled while waiting: its unit is given back.
  void Acquire();
  // Gives a unit back and wakes the longest waiting task, if any.
  void Release();

  int32_t Count() const { return count_; }
  int WaiterCount() const { return waiters_.Count(); }

 private:
  EngineContext& ctx_;
  int32_t count_;
  TaskRing waiters_;
};

// Holds one unit of a semaphore for as long as it lives, also when an error unwinds its scope.
class SemaphoreLock {
 public:
  explicit SemaphoreLock(TaskSemaphore& semaphore) : semaphore_(semaphore) {
    semaphore_.Acquire();
  }
  SemaphoreLock(const SemaphoreLock&) = delete;
  SemaphoreLock& operator=(const SemaphoreLock&) = delete;
  ~SemaphoreLock() { semaphore_.Release(); }

 private:
  TaskSemaphore& semaphore_;
};

}  // namespace scryva
