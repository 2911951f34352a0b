#pragma once
// Owning a task.

#include <utility>

#include "runtime/accounted_memory.h"
#include "runtime/task.h"

namespace scryva {

class EngineContext;

// The owner of a task built with NewAccounted (MakeTask). Destroying the handle cancels the
// task if it still runs (it unwinds to its end before the handle's owner continues) and
// deletes it. A task that cannot be unwound at once (the task destroying its own handle, or
// any task while the main task runs a call for a worker) is handed to the scheduler, which
// deletes it once it has ended. Move-only.
class TaskHandle {
 public:
  TaskHandle() = default;
  // Takes over a task that no one owns yet; its construction guard is no longer needed.
  explicit TaskHandle(Task* task);
  TaskHandle(TaskHandle&& other) noexcept : task_(std::exchange(other.task_, nullptr)) {}
  // Unless both hold the same task: destroys this handle's task first, then takes the other.
  TaskHandle& operator=(TaskHandle&& other) noexcept;
  TaskHandle(const TaskHandle&) = delete;
  TaskHandle& operator=(const TaskHandle&) = delete;
  ~TaskHandle() { Destroy(); }

  // Cancels and deletes the task, if any; the handle is empty afterwards.
  void Destroy();
  // Destroy for a task that writes into `object`, which its owner is letting go of too:
  // `destroy` deletes the object once the task no longer runs, at once when the task has
  // ended or unwinds now, else together with the orphaned task once that has ended. The
  // owner must not touch the object afterwards.
  void DestroyLeaving(EngineContext& ctx, void* object, Task::LeftObjectDestroy destroy);
  // Starts the task (TaskScheduler::StartTask).
  void Start();

  Task* Get() const { return task_; }
  Task* operator->() const { return task_; }
  Task& operator*() const { return *task_; }
  explicit operator bool() const { return task_ != nullptr; }

  // True when the handle holds a task that has not finished (also one not started yet).
  bool IsUnfinished() const { return task_ != nullptr && !task_->IsFinished(); }
  // Destroys the handle's task when it has finished.
  void ReleaseIfFinished();

 private:
  Task* task_ = nullptr;
};

// Builds a task T(ctx, args...) with NewAccounted and hands it to a new handle.
template <class T, class... Args>
TaskHandle MakeTask(EngineContext& ctx, Args&&... args) {
  return TaskHandle(NewAccounted<T>(ctx, ctx, std::forward<Args>(args)...));
}

}  // namespace scryva
