#pragma once
// Cooperative tasks: the unit that owns a stack, a clean-up chain, try frames and a transient
// arena.

#include <cstddef>

#include "platform/stack_switch.h"
#include "platform/task_stack.h"
#include "runtime/arena.h"
#include "runtime/unwind_guard.h"

namespace scryva {

class EngineContext;
class TaskRing;
class TryFrame;

// Every piece of engine work runs on a task. A task keeps its own clean-up chain, innermost
// try frame, count of open allocation guards and arena, so that an error on one task never
// touches another's. Worker tasks also have a stack of their own; the main task runs on the
// thread's stack.
//
// Life of a worker: constructed (its stack taken, owned by its creator until a TaskHandle
// takes it) -> started (TaskScheduler::StartTask: runnable) -> running, runnable or waiting
// on an event or semaphore -> finished (its Run returned or threw) -> deleted by its handle.
class Task {
 public:
  // `stack_size` 0 builds a task without a stack of its own (only the main task runs so);
  // otherwise a stack is taken from the scheduler: runtime code 6 above kMaxTaskStackRequest,
  // code 0 when kMaxWorkerStacks tasks already hold one or the memory cannot be had.
  Task(EngineContext& ctx, size_t arena_block_size, size_t arena_large_threshold,
       size_t stack_size = 0);
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  // Destroys whatever the owner left with the task (TaskHandle::DestroyLeaving) last.
  virtual ~Task();

  // The task's work. Runs on the task's own stack inside its entry frame, which takes every
  // error: whatever Run throws ends the task quietly.
  virtual void Run(EngineContext& ctx) = 0;

  // Takes the task apart without freeing its record: empties its arena, gives its stack back,
  // takes it out of its ring and unregisters its guard. Harmless twice; the destructor runs
  // it too. Until a TaskHandle owns the task, an error that unwinds past its construction
  // runs it through the task's guard, so that a half-made job never keeps a stack or a place
  // in the scheduler; whoever holds the record's memory frees it.
  void Destroy();

  EngineContext& Context() const { return ctx_; }
  CleanupChain& Chain() { return chain_; }
  TryFrame* InnermostFrame() const { return innermost_frame_; }
  void SetInnermostFrame(TryFrame* frame) { innermost_frame_ = frame; }
  int OpenAllocationGuards() const { return open_allocation_guards_; }
  void AdjustOpenAllocationGuards(int delta) { open_allocation_guards_ += delta; }
  Arena& TransientArena() { return arena_; }

  bool IsMainTask() const { return is_main_; }
  // Set by StartTask; cleared when the task ends or is cancelled.
  bool IsStarted() const { return started_; }
  // Cancelled and not yet told so (the next resumption throws runtime code 3).
  bool IsCancelPending() const { return cancelled_; }
  // In the scheduler's ring of finished tasks: its Run is over.
  bool IsFinished() const;
  // What an owner leaves with its task when it lets go of both (TaskHandle::DestroyLeaving).
  using LeftObjectDestroy = void (*)(EngineContext& ctx, void* object);
  // A task that may not yield keeps the processor when the work budget runs out.
  bool MayYield() const { return may_yield_; }
  void SetMayYield(bool may_yield) { may_yield_ = may_yield; }
  // The task that started it.
  Task* Parent() const { return parent_; }
  // The stack size asked for (0 for the main task).
  size_t StackSize() const { return stack_size_; }
  // How many continuation stacks deep this task's work runs: 0 for a task of its own, one
  // more than its starter's for a continuation.
  int ContinuationDepth() const { return continuation_depth_; }
  const platform::TaskStack& Stack() const { return stack_; }

 protected:
  // The main task: no stack of its own; the scheduler sets its depth limit.
  struct MainTaskTag {};
  Task(MainTaskTag, EngineContext& ctx, size_t arena_block_size, size_t arena_large_threshold);
  // A continuation of the current task's deep work (AuxiliaryTask): its stack comes from the
  // continuation stacks, not the workers' slots; runtime code 4 when the work would go
  // deeper than kMaxContinuationSteps stacks or kMaxContinuationStacks are in use, as when
  // a single stack runs out.
  struct ContinuationTag {};
  Task(ContinuationTag, EngineContext& ctx, size_t arena_block_size,
       size_t arena_large_threshold, size_t stack_size);

 private:
  friend class TaskScheduler;
  friend class TaskRing;
  friend class TaskHandle;

  class DestroyGuard final : public UnwindGuard {
   public:
    explicit DestroyGuard(Task& task) : task_(task) {}

   protected:
    void Unwind() override { task_.Destroy(); }

   private:
    Task& task_;
  };

  // Takes `stack` as the task's own and sets its depth limits.
  void SetStack(platform::TaskStack stack);

  EngineContext& ctx_;
  DestroyGuard guard_{*this};
  platform::StackContext context_;
  platform::TaskStack stack_;
  size_t stack_size_ = 0;
  int continuation_depth_ = 0;
  // CheckStackDepth throws below the first, StackNearLimit holds below the second.
  const std::byte* error_limit_ = nullptr;
  const std::byte* deep_work_limit_ = nullptr;
  bool is_main_ = false;
  bool cancelled_ = false;
  bool started_ = false;
  bool ended_ = false;      // its entry routine has run to the end
  bool may_yield_ = true;
  bool orphaned_ = false;   // its handle is gone; the scheduler deletes it once it has ended
  bool being_cancelled_ = false;  // a canceller waits to see it end: not deleted meanwhile
  CleanupChain chain_;
  TryFrame* innermost_frame_ = nullptr;
  int open_allocation_guards_ = 0;
  Arena arena_;
  Task* parent_ = nullptr;
  // Ring links: every started task is in exactly one ring (runnable, finished, or the
  // waiters of an event or semaphore).
  Task* ring_next_ = nullptr;
  Task* ring_prev_ = nullptr;
  TaskRing* ring_ = nullptr;
  Task* next_orphan_ = nullptr;
  // The object the task writes into that its owner gave up while the task still ran: it
  // goes with the task, so the task never outlives it.
  void* left_object_ = nullptr;
  LeftObjectDestroy left_destroy_ = nullptr;
};

// The task of the thread's own stack: it drives the others and is the only one that calls
// the host. Its Run does nothing.
class MainTask final : public Task {
 public:
  explicit MainTask(EngineContext& ctx)
      : Task(MainTaskTag{}, ctx, kArenaBlockSize, kArenaLargeThreshold) {}
  void Run(EngineContext&) override {}

  static constexpr size_t kArenaBlockSize = 4096;
  static constexpr size_t kArenaLargeThreshold = 1024;
};

}  // namespace scryva
