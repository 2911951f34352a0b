#include "runtime/task_scheduler.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <new>
#include <utility>

#include "platform/stack_switch.h"
#include "runtime/accounted_memory.h"
#include "runtime/engine_client.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/main_call_message.h"
#include "runtime/task_stack_limits.h"
#include "runtime/task_switch_observer.h"
#include "runtime/try_frame.h"

namespace scryva {
namespace {

// When the system cannot tell where the thread's stack ends, the main task assumes it may
// go this far below the frame that built the context.
constexpr size_t kAssumedMainStack = 2 * 1024 * 1024;

TaskSwitchObserver switch_observer = nullptr;
void* switch_observer_data = nullptr;

void ReportSwitch(const Task& from, const Task& to) {
  if (switch_observer != nullptr) switch_observer(switch_observer_data, from, to);
}

}  // namespace

void SetTaskSwitchObserver(TaskSwitchObserver observer, void* data) {
  switch_observer = observer;
  switch_observer_data = data;
}

// Clears the pumping flag while the main task runs a call for a worker, and restores it
// however the call ends.
class TaskScheduler::PumpingPause {
 public:
  explicit PumpingPause(TaskScheduler& scheduler)
      : scheduler_(scheduler), saved_(std::exchange(scheduler.pumping_allowed_, false)) {}
  PumpingPause(const PumpingPause&) = delete;
  PumpingPause& operator=(const PumpingPause&) = delete;
  ~PumpingPause() { scheduler_.pumping_allowed_ = saved_; }

 private:
  TaskScheduler& scheduler_;
  bool saved_;
};

TaskScheduler::~TaskScheduler() { Shutdown(); }

bool TaskScheduler::CreateMainTask() {
  // No allocation guard: no task (and so no clean-up chain) exists yet.
  void* memory = ctx_.Accountant().Allocate(sizeof(MainTask));
  if (memory == nullptr) return false;
  main_task_ = ::new (memory) MainTask(ctx_);
  runnable_.Link(*main_task_, /*make_head=*/true);
  main_stack_ = platform::CurrentThreadStackBounds();
  if (!main_stack_.IsKnown()) {
    std::byte* here = const_cast<std::byte*>(platform::CurrentStackPosition());
    main_stack_.high = here;
    main_stack_.low = here - kAssumedMainStack;
  }
  SetMainTaskStackLimits();
  return true;
}

void TaskScheduler::Shutdown() {
  if (main_task_ == nullptr) return;
  assert(IsOnMainTask() && "the scheduler shuts down on the main task");
  shutting_down_ = true;
  UnwindOrphansHoldingObjects();
  // Whatever is still runnable is set aside without running again: its frames are never
  // unwound, so none of its clean-up runs against a context that is going away.
  while (!runnable_.HoldsOnly(*main_task_)) {
    Task& task = *main_task_->ring_next_;
    task.cancelled_ = true;
    task.started_ = false;
    finished_.Link(task, /*make_head=*/false);
  }
  // Orphans that ended are deleted. One that never ended still has live frames on its
  // stack; it is abandoned with them rather than taken apart underneath them.
  while (orphans_ != nullptr) {
    Task* task = orphans_;
    orphans_ = task->next_orphan_;
    if (task->ended_) {
      DeleteAccounted(ctx_, task);
    } else {
      TaskRing::Unlink(*task);
    }
  }
  main_task_->~Task();
  ctx_.Accountant().Free(main_task_);
  main_task_ = nullptr;
}

// --- Tasks

void TaskScheduler::StartTask(Task& task) {
  if (task.is_main_ || task.ring_ != nullptr || task.ended_) {
    ThrowRuntimeError(ctx_, kOutOfRange);
  }
  if (!task.stack_.IsMapped()) ThrowRuntimeError(ctx_, kStackTooLarge);
  if (OnlyMainTaskRunnable() && IsOnMainTask()) NotifyTasksPending();
  task.parent_ = &CurrentTask();
  task.cancelled_ = false;
  task.started_ = true;
  // The first switch to the task enters TaskEntry on its own stack; nothing runs there yet.
  task.context_.Prepare(task.stack_.Low(), task.stack_.High(), &TaskEntry, &task);
  runnable_.Link(task, /*make_head=*/false);
}

void TaskScheduler::TaskEntry(void* argument) {
  Task& task = *static_cast<Task*>(argument);
  EngineContext& ctx = task.ctx_;
  TaskScheduler& scheduler = ctx.Scheduler();
  scheduler.ArriveOnTask();
  // Every error ends the task quietly: nothing outside the task could take it.
  TryRun(ctx, [&] {
    scheduler.ThrowIfCancelled(task);
    task.Run(ctx);
  });
  scheduler.EndCurrentTask();
}

void TaskScheduler::SwitchTask(Task* target) {
  Task& self = CurrentTask();
  // While the main task runs a call for a worker no other task may run: the worker's call
  // data lives on its stack, and it must find the call done when it resumes.
  if (runnable_.HoldsOnly(self) || !pumping_allowed_) return;
  Task& next = target != nullptr ? *target : *self.ring_next_;
  assert(runnable_.Contains(next) && "a switch goes to a runnable task");
  if (&next == &self) return;
  Suspend(self, next);
  ThrowIfCancelled(self);
}

void TaskScheduler::BlockCurrentTask(TaskRing& waiters) {
  Task& self = CurrentTask();
  assert(!self.is_main_ && "the main task waits by driving the others");
  if (!CanAnotherTaskRun(self)) NotifyTasksIdle();
  // Leaving the runnable ring moves its head, the current task, to the next member.
  waiters.Link(self, /*make_head=*/false);
  Suspend(self, CurrentTask());
  ThrowIfCancelled(self);
}

void TaskScheduler::MakeTaskRunnable(Task& task) {
  if (OnlyMainTaskRunnable()) NotifyTasksPending();
  runnable_.Link(task, /*make_head=*/false);
}

void TaskScheduler::EndCurrentTask() {
  Task& self = CurrentTask();
  assert(!self.is_main_ && "the main task never ends");
  assert(!platform::InsideCatchBlock() && "no task switch inside a catch block");
  if (!CanAnotherTaskRun(self)) NotifyTasksIdle();
  finished_.Link(self, /*make_head=*/false);
  self.started_ = false;
  self.ended_ = true;
  if (self.orphaned_) reap_pending_ = true;
  Task& next = CurrentTask();
  ReportSwitch(self, next);
  platform::SwitchStacksForGood(self.context_, next.context_);
}

bool TaskScheduler::CancelTask(Task& task) {
  if (task.ring_ == nullptr || task.ring_ == &finished_) return true;
  if (task.is_main_) return false;
  task.cancelled_ = true;
  task.started_ = false;
  Task& self = CurrentTask();
  if (&task == &self) return false;
  // Just in front of the canceller: when the task has unwound to its end, the ring's next
  // member is the canceller again.
  runnable_.Link(task, /*make_head=*/false);
  if (!pumping_allowed_) return false;
  // An orphan that ends while the canceller is away is kept until the canceller has seen it.
  const bool was_being_cancelled = std::exchange(task.being_cancelled_, true);
  Suspend(self, task);
  task.being_cancelled_ = was_being_cancelled;
  if (task.orphaned_ && task.ended_) reap_pending_ = true;
  return task.ring_ == &finished_;
}

bool TaskScheduler::CanAnotherTaskRun(const Task& task) const {
  const Task& current = CurrentTask();
  if (runnable_.HoldsOnly(current)) return false;
  for (const Task* member = current.ring_next_; member != &current;
       member = member->ring_next_) {
    if (member != main_task_ && member != &task) return true;
  }
  return false;
}

void TaskScheduler::AdoptOrphan(Task& task) {
  task.orphaned_ = true;
  task.next_orphan_ = orphans_;
  orphans_ = &task;
  if (task.ended_) reap_pending_ = true;
}

void TaskScheduler::Suspend(Task& self, Task& next) {
  // The exception being handled belongs to this stack's catch block; the C++ runtime would
  // be asked to finish it on whichever stack happens to run the block's end.
  assert(!platform::InsideCatchBlock() && "no task switch inside a catch block");
  runnable_.SetHead(next);
  ReportSwitch(self, next);
  platform::SwitchStacks(self.context_, next.context_);
  ArriveOnTask();
}

void TaskScheduler::ArriveOnTask() {
  if (reap_pending_) ReapOrphans();
  if (parked_task_ != nullptr && IsOnMainTask()) ServeParkedCalls();
}

void TaskScheduler::ServeParkedCalls() {
  // The worker that parked a call switched straight here; after the call the main task
  // switches straight back to it, so no other task runs in between.
  while (parked_task_ != nullptr) {
    Task& caller = *std::exchange(parked_task_, nullptr);
    const MainCallFunction function = std::exchange(parked_function_, nullptr);
    void* argument = std::exchange(parked_argument_, nullptr);
    {
      PumpingPause pause(*this);
      function(argument);
    }
    assert(!platform::InsideCatchBlock() && "no task switch inside a catch block");
    runnable_.SetHead(caller);
    ReportSwitch(*main_task_, caller);
    platform::SwitchStacks(main_task_->context_, caller.context_);
    if (reap_pending_) ReapOrphans();
  }
}

void TaskScheduler::ThrowIfCancelled(Task& task) {
  if (!task.cancelled_) return;
  task.cancelled_ = false;
  ThrowRuntimeError(ctx_, kCancelled);
}

void TaskScheduler::UnwindOrphansHoldingObjects() {
  // Such an orphan's owner gave it up expecting it to unwind, and all it touches on the way is
  // its own object, so it may still run now; set aside, it would keep that object for ever.
  // Each is cancelled once: one that waits again stays behind. Worker tasks hold stacks, so
  // there are never more of them than stacks.
  std::array<Task*, static_cast<size_t>(kMaxWorkerStacks)> waiting{};
  size_t count = 0;
  for (Task* task = orphans_; task != nullptr && count < waiting.size();
       task = task->next_orphan_) {
    if (!task->ended_ && task->left_destroy_ != nullptr) waiting[count++] = task;
  }
  for (size_t i = 0; i < count; ++i) {
    // An earlier one's end may have reaped this one meanwhile.
    bool still_orphan = false;
    for (Task* task = orphans_; task != nullptr; task = task->next_orphan_) {
      still_orphan = still_orphan || task == waiting[i];
    }
    if (still_orphan && !waiting[i]->ended_) CancelTask(*waiting[i]);
  }
}

void TaskScheduler::ReapOrphans() {
  reap_pending_ = false;
  Task** link = &orphans_;
  while (*link != nullptr) {
    Task* task = *link;
    if (task->ended_ && task != &CurrentTask() && !task->being_cancelled_) {
      *link = task->next_orphan_;
      DeleteAccounted(ctx_, task);
    } else {
      link = &task->next_orphan_;
    }
  }
}

void TaskScheduler::NotifyTasksPending() {
  EngineClient* client = ctx_.Client();
  if (client == nullptr || shutting_down_) return;
  // The client only starts or stops its time slices; its failure must not disturb the
  // scheduler, which may be ending a task or waking one inside a destructor.
  TryRun(ctx_, [&] { client->OnTasksPending(); });
}

void TaskScheduler::NotifyTasksIdle() {
  EngineClient* client = ctx_.Client();
  if (client == nullptr || shutting_down_) return;
  TryRun(ctx_, [&] { client->OnNoTaskRunnable(); });
}

// --- Work budget

void TaskScheduler::WorkBudgetUsedUp() {
  if (!CurrentTask().may_yield_) {
    // Held at 0 rather than run on below it, where the count would overflow: the next task
    // that may yield does so at its next charge.
    work_budget_ = 0;
    return;
  }
  work_budget_ = kWorkBudget;
  SwitchTask(nullptr);
}

// --- Stacks

void TaskScheduler::SetStackScale(uint32_t scale) {
  assert(stacks_in_use_ == 0 && "the stack scale changes only while no worker has a stack");
  // Below 2 the error reserve cannot hold the first C++ throw on a stack: the unwinder binds
  // its own symbols lazily and needs more than 4 KB for that on x86-64.
  stack_scale_ = std::max<uint32_t>(scale, kMinimumStackScale);
  if (main_task_ != nullptr) SetMainTaskStackLimits();
}

platform::TaskStack TaskScheduler::MapStack(size_t request) {
  if (request > kMaxTaskStackRequest) ThrowRuntimeError(ctx_, kStackTooLarge);
  // A stack smaller than both reserves together could not even run the task's entry.
  const size_t units = std::max(request, kStackDeepWorkReserve + kStackErrorReserve);
  platform::TaskStack stack = platform::TaskStack::Map(units * stack_scale_);
  if (!stack.IsMapped()) ThrowRuntimeError(ctx_, kOutOfMemory);
  return stack;
}

platform::TaskStack TaskScheduler::TakeStackSlot(size_t request) {
  if (request > kMaxTaskStackRequest) ThrowRuntimeError(ctx_, kStackTooLarge);
  if (stacks_in_use_ >= kMaxWorkerStacks) ThrowRuntimeError(ctx_, kOutOfMemory);
  platform::TaskStack stack = MapStack(request);
  ++stacks_in_use_;
  return stack;
}

void TaskScheduler::ReleaseStackSlot(platform::TaskStack& stack) {
  if (!stack.IsMapped()) return;
  stack.Release();
  --stacks_in_use_;
}

platform::TaskStack TaskScheduler::TakeContinuationStack(size_t request, int depth) {
  if (request > kMaxTaskStackRequest) ThrowRuntimeError(ctx_, kStackTooLarge);
  // Past either bound the work is simply too deep: the same error as a stack running out,
  // so that callers stop drawing there and say so, as they do for any other deep page.
  if (depth > kMaxContinuationSteps || continuation_stacks_in_use_ >= kMaxContinuationStacks) {
    ThrowStackExhausted();
  }
  platform::TaskStack stack = MapStack(request);
  ++continuation_stacks_in_use_;
  return stack;
}

void TaskScheduler::ReleaseContinuationStack(platform::TaskStack& stack) {
  if (!stack.IsMapped()) return;
  stack.Release();
  --continuation_stacks_in_use_;
}

void TaskScheduler::SetMainTaskStackLimits() {
  const auto size = static_cast<size_t>(main_stack_.high - main_stack_.low);
  const size_t margin = std::min(size / 8, kMainStackMargin);
  main_task_->error_limit_ = main_stack_.low + margin + kStackErrorReserve * stack_scale_;
  // Deep work stays on the main task's large stack until that is nearly used, then goes on
  // on continuation stacks as a worker's does.
  main_task_->deep_work_limit_ = main_stack_.low + margin + kStackDeepWorkReserve * stack_scale_;
}

size_t TaskScheduler::StackBytesLeft() const {
  const Task& task = CurrentTask();
  const std::byte* low = task.is_main_ ? main_stack_.low : task.stack_.Low();
  const std::byte* here = platform::CurrentStackPosition();
  return here > low ? static_cast<size_t>(here - low) : 0;
}

void TaskScheduler::ThrowStackExhausted() { ThrowRuntimeError(ctx_, kStackExhausted); }

// --- Calls on the main task

void TaskScheduler::RunOnMainTask(MainCallFunction function, void* argument) {
  if (IsOnMainTask()) {
    function(argument);
    return;
  }
  Task& self = CurrentTask();
  parked_task_ = &self;
  parked_function_ = function;
  parked_argument_ = argument;
  Suspend(self, *main_task_);
  ThrowIfCancelled(self);
}

void TaskScheduler::DriveMainTaskOnce() {
  assert(IsOnMainTask());
  if (!pumping_allowed_ || OnlyMainTaskRunnable()) ThrowRuntimeError(ctx_, kOutOfRange);
  SwitchTask(nullptr);
  RunQueuedMainCalls(ctx_);
}

}  // namespace scryva
