#pragma once
// The scheduler of the cooperative tasks.

#include <cstddef>
#include <cstdint>

#include "platform/task_stack.h"
#include "runtime/queue_item.h"
#include "runtime/task.h"
#include "runtime/task_ring.h"
#include "runtime/task_stack_limits.h"

namespace scryva {

class EngineContext;

// The whole program runs on one thread; the scheduler multiplexes the engine's work on it as
// cooperative tasks. A task gives up the processor only at explicit points: when it yields
// (SwitchTask, or the work budget running out), waits on an event or a semaphore, hands a
// call to the main task, or ends. Nothing else switches, so task state needs no locks.
//
// The runnable ring's head is the current task. The main task is always in it: it never
// waits in a waiter ring (its waits drive the other tasks instead), so a worker can always
// hand it a call. Starting a task returns before the new task runs; it runs when the ring
// reaches it. No switch ever happens inside a C++ catch block: engine code copies the
// error out, leaves the handler, then acts (TryRun does this).
class TaskScheduler {
 public:
  // A call that a worker hands to the main task. It reports its errors through its argument.
  using MainCallFunction = void (*)(void*) noexcept;

  explicit TaskScheduler(EngineContext& ctx) : ctx_(ctx) {}
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;
  ~TaskScheduler();

  // Builds the main task with an accounted allocation and makes it the current and only
  // runnable task; records the bounds of the thread's stack for its depth checks. False when
  // its memory cannot be had.
  bool CreateMainTask();
  // Lets the orphans that hold an object end (UnwindOrphansHoldingObjects), sets aside every
  // task still runnable without running it again, deletes the tasks whose handles were
  // dropped and that have ended, and frees the main task. Call on the main task.
  void Shutdown();

  Task& MainTaskRecord() const { return *main_task_; }
  Task& CurrentTask() const { return *runnable_.Head(); }
  bool IsOnMainTask() const { return runnable_.Head() == main_task_; }
  // True when nothing but the main task can run.
  bool OnlyMainTaskRunnable() const { return runnable_.HoldsOnly(*main_task_); }
  int RunnableCount() const { return runnable_.Count(); }

  // --- Tasks

  // Makes a constructed task runnable just in front of the starter, so that it runs after
  // every task already runnable; returns before the task runs. Tells the client that tasks
  // wait when only the main task was runnable and it starts one. Runtime code 1 when the
  // task was started before, code 6 when it has no stack of its own.
  void StartTask(Task& task);
  // Gives the processor to `target` (a runnable task), or to the next task of the ring when
  // null; returns when the current task is resumed. Nothing when the current task is alone,
  // or while the main task runs a call for a worker. Runtime code 3 when the resumed task
  // has been cancelled meanwhile.
  void SwitchTask(Task* target = nullptr);
  // Moves the current worker into `waiters` and runs the next runnable task; returns when
  // MakeTaskRunnable wakes it. Runtime code 3 when it is cancelled meanwhile.
  void BlockCurrentTask(TaskRing& waiters);
  // Moves a waiting task into the runnable ring just in front of the current task, so that
  // it runs after every task already runnable. Tells the client that tasks wait when only
  // the main task was runnable.
  void MakeTaskRunnable(Task& task);
  // Ends the current worker: it joins the finished ring and the next runnable task runs.
  // Tells the client when no task but the main task is left to run.
  [[noreturn]] void EndCurrentTask();
  // Cancels a started task: it resumes at once wherever it waits, receives runtime code 3
  // and unwinds to its end, after which the canceller continues. A task that cannot be
  // resumed now (the current task itself, or any task while the main task runs a call for
  // a worker) unwinds at its next resumption. Never throws. True when the task no longer
  // runs afterwards (ended, or never started).
  bool CancelTask(Task& task);
  // False when the current task is alone in the runnable ring; otherwise true when a
  // runnable task other than the current one, the main task and `task` exists.
  bool CanAnotherTaskRun(const Task& task) const;
  // Takes over a task whose owner is gone but which has not ended yet (it could not be
  // unwound at once); it is deleted once it has ended.
  void AdoptOrphan(Task& task);
  bool IsFinished(const Task& task) const { return finished_.Contains(task); }

  // --- Work budget

  // Charges the current task's work. When the budget is used up and the task may yield, the
  // budget is refilled and the other tasks get the processor.
  void ChargeWorkBudget(int32_t units) {
    work_budget_ -= units;
    if (work_budget_ <= 0) WorkBudgetUsedUp();
  }
  int32_t WorkBudget() const { return work_budget_; }
  // A full budget for the work that follows (a render pass starting).
  void RefillWorkBudget() { work_budget_ = kWorkBudget; }
  static constexpr int32_t kWorkBudget = 1'000'000;

  // --- Stacks

  // The factor between the engine's stack sizes (kMaxTaskStackRequest, the reserves) and
  // real bytes. Change it only while no worker holds a stack.
  uint32_t StackScale() const { return stack_scale_; }
  void SetStackScale(uint32_t scale);
  // A stack for a task that asked for `request` bytes: runtime code 6 above
  // kMaxTaskStackRequest, code 0 when every worker stack is in use or the memory cannot be
  // had. The real size is the request (at least twice the error reserve) times the scale.
  platform::TaskStack TakeStackSlot(size_t request);
  void ReleaseStackSlot(platform::TaskStack& stack);
  int StacksInUse() const { return stacks_in_use_; }
  // A stack for the continuation of deep work, `depth` stacks below the task that began it
  // (Task::ContinuationDepth). Runtime code 4 beyond kMaxContinuationSteps or while
  // kMaxContinuationStacks are in use: the work is as deep as the engine takes it. Code 6
  // above kMaxTaskStackRequest, code 0 when the memory cannot be had.
  platform::TaskStack TakeContinuationStack(size_t request, int depth);
  void ReleaseContinuationStack(platform::TaskStack& stack);
  int ContinuationStacksInUse() const { return continuation_stacks_in_use_; }
  // Runtime code 4 when the current task's stack has less than its error reserve left.
  [[gnu::always_inline]] void CheckStackDepth() {
    if (platform::CurrentStackPosition() < current_error_limit()) ThrowStackExhausted();
  }
  // True when the current task's stack has less than the deep-work reserve left: deep work
  // should continue on a fresh task. On the main task only near the end of the thread's own
  // (much larger) stack, and never while it runs a call for a worker: it could not wait for
  // the continuation then.
  [[gnu::always_inline]] bool StackNearLimit() const {
    return platform::CurrentStackPosition() < current_deep_work_limit() && pumping_allowed_;
  }
  // Bytes between the stack position and the current task's stack end.
  size_t StackBytesLeft() const;

  // --- Calls on the main task

  // Runs function(argument) on the main task: at once when the current task is the main
  // task; otherwise parks the call, switches to the main task, which runs it as soon as it
  // resumes, and returns when the main task has switched back. Runtime code 3 when the
  // calling task was cancelled meanwhile.
  void RunOnMainTask(MainCallFunction function, void* argument);
  // Clear while the main task runs a call for another task: no other task runs then (the
  // drive loops return at once, a yield keeps the processor).
  bool IsPumpingAllowed() const { return pumping_allowed_; }
  // The calls that workers posted for the main task, newest first.
  QueueList& MainCallQueue() { return main_calls_; }

  // Runs `until` between switches on the main task until it holds: the waits of the main
  // task, which never leaves the runnable ring. Runtime code 1 when the wait can never end
  // (nothing else can run, or the main task runs a call for a worker).
  template <class Until>
  void DriveMainTaskUntil(Until until) {
    while (!until()) DriveMainTaskOnce();
  }

 private:
  class PumpingPause;

  static void TaskEntry(void* argument);
  const std::byte* current_error_limit() const { return runnable_.Head()->error_limit_; }
  const std::byte* current_deep_work_limit() const {
    return runnable_.Head()->deep_work_limit_;
  }
  [[noreturn]] void ThrowStackExhausted();
  platform::TaskStack MapStack(size_t request);
  void WorkBudgetUsedUp();
  void DriveMainTaskOnce();
  void SetMainTaskStackLimits();
  // Switches from `self` (the current task) to `next`, which becomes current; returns when
  // `self` runs again. On the main task this serves the calls that workers park.
  void Suspend(Task& self, Task& next);
  void ArriveOnTask();
  void ServeParkedCalls();
  void ThrowIfCancelled(Task& task);
  void ReapOrphans();
  // At shutdown: the orphans that hold the object they write into (TaskHandle::DestroyLeaving)
  // are cancelled once more, so that they end and their objects go with them.
  void UnwindOrphansHoldingObjects();
  void NotifyTasksPending();
  void NotifyTasksIdle();

  EngineContext& ctx_;
  Task* main_task_ = nullptr;
  TaskRing runnable_;  // its head is the current task
  TaskRing finished_;
  // The call a worker parked for the main task.
  Task* parked_task_ = nullptr;
  MainCallFunction parked_function_ = nullptr;
  void* parked_argument_ = nullptr;
  bool pumping_allowed_ = true;
  QueueList main_calls_;
  int32_t work_budget_ = kWorkBudget;
  uint32_t stack_scale_ = kDefaultStackScale;
  int stacks_in_use_ = 0;
  int continuation_stacks_in_use_ = 0;
  platform::StackBounds main_stack_;
  Task* orphans_ = nullptr;
  bool reap_pending_ = false;
  // Set once shutdown starts: the client may be gone by then, and has no slices left to run.
  bool shutting_down_ = false;
};

}  // namespace scryva
