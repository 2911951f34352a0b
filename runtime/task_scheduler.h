#pragma once
// The scheduler of the cooperative tasks.

#include <cstdint>

namespace scryva {

class EngineContext;
class Task;

class TaskScheduler {
 public:
  explicit TaskScheduler(EngineContext& ctx) : ctx_(ctx) {}
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;
  ~TaskScheduler();

  // Builds the main task with an accounted allocation and makes it the current and only
  // runnable task. False when its memory cannot be had.
  bool CreateMainTask();
  // Frees the main task.
  void Shutdown();

  Task& MainTaskRecord() const { return *main_task_; }
  Task& CurrentTask() const { return *current_; }
  bool IsOnMainTask() const { return current_ == main_task_; }
  int32_t WorkBudget() const { return work_budget_; }

  static constexpr int32_t kWorkBudget = 1'000'000;

 private:
  EngineContext& ctx_;
  Task* main_task_ = nullptr;
  Task* current_ = nullptr;
  int32_t work_budget_ = kWorkBudget;
};

}  // namespace scryva
