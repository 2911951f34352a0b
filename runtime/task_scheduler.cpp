#include "runtime/task_scheduler.h"

#include <new>

#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

TaskScheduler::~TaskScheduler() { Shutdown(); }

bool TaskScheduler::CreateMainTask() {
  // No allocation guard: no task (and so no clean-up chain) exists yet.
  void* memory = ctx_.Accountant().Allocate(sizeof(MainTask));
  if (memory == nullptr) return false;
  main_task_ = ::new (memory) MainTask(ctx_);
  current_ = main_task_;
  return true;
}

void TaskScheduler::Shutdown() {
  if (main_task_ == nullptr) return;
  main_task_->~Task();
  ctx_.Accountant().Free(main_task_);
  main_task_ = nullptr;
  current_ = nullptr;
}

}  // namespace scryva
