#include "runtime/task_handle.h"

#include "runtime/engine_context.h"

namespace scryva {

TaskHandle::TaskHandle(Task* task) : task_(task) {
  if (task_ != nullptr) task_->guard_.Unregister();
}

TaskHandle& TaskHandle::operator=(TaskHandle&& other) noexcept {
  if (task_ != other.task_) {
    Destroy();
    task_ = std::exchange(other.task_, nullptr);
  }
  return *this;
}

void TaskHandle::Destroy() {
  Task* task = std::exchange(task_, nullptr);
  if (task == nullptr) return;
  EngineContext& ctx = task->Context();
  if (ctx.Scheduler().CancelTask(*task)) {
    DeleteAccounted(ctx, task);
  } else {
    ctx.Scheduler().AdoptOrphan(*task);
  }
}

void TaskHandle::DestroyLeaving(EngineContext& ctx, void* object,
                                Task::LeftObjectDestroy destroy) {
  Task* task = std::exchange(task_, nullptr);
  if (task != nullptr && !ctx.Scheduler().CancelTask(*task)) {
    task->left_object_ = object;
    task->left_destroy_ = destroy;
    ctx.Scheduler().AdoptOrphan(*task);
    return;
  }
  if (task != nullptr) DeleteAccounted(ctx, task);
  destroy(ctx, object);
}

void TaskHandle::Start() { task_->Context().Scheduler().StartTask(*task_); }

void TaskHandle::ReleaseIfFinished() {
  if (task_ != nullptr && task_->IsFinished()) Destroy();
}

}  // namespace scryva
