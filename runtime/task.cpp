#include "runtime/task.h"

#include <cassert>
#include <utility>

#include "runtime/engine_context.h"
#include "runtime/task_stack_limits.h"

namespace scryva {

Task::Task(EngineContext& ctx, size_t arena_block_size, size_t arena_large_threshold,
           size_t stack_size)
    : ctx_(ctx), stack_size_(stack_size), arena_(ctx, arena_block_size, arena_large_threshold) {
  if (stack_size != 0) SetStack(ctx.Scheduler().TakeStackSlot(stack_size));
  // Until a handle owns the task, an error that unwinds the constructing task's frame takes
  // the task apart.
  guard_.Register(ctx.CurrentTask().Chain());
}

Task::Task(ContinuationTag, EngineContext& ctx, size_t arena_block_size,
           size_t arena_large_threshold, size_t stack_size)
    : ctx_(ctx),
      stack_size_(stack_size),
      continuation_depth_(ctx.CurrentTask().continuation_depth_ + 1),
      arena_(ctx, arena_block_size, arena_large_threshold) {
  SetStack(ctx.Scheduler().TakeContinuationStack(stack_size, continuation_depth_));
  guard_.Register(ctx.CurrentTask().Chain());
}

void Task::SetStack(platform::TaskStack stack) {
  stack_ = std::move(stack);
  const size_t scale = ctx_.Scheduler().StackScale();
  error_limit_ = stack_.Low() + kStackErrorReserve * scale;
  deep_work_limit_ = stack_.Low() + kStackDeepWorkReserve * scale;
}

Task::Task(MainTaskTag, EngineContext& ctx, size_t arena_block_size,
           size_t arena_large_threshold)
    : ctx_(ctx), is_main_(true), arena_(ctx, arena_block_size, arena_large_threshold) {}

Task::~Task() {
  Destroy();
  if (left_destroy_ != nullptr) left_destroy_(ctx_, left_object_);
}

void Task::Destroy() {
  assert((is_main_ || &ctx_.CurrentTask() != this) && "a task cannot take itself apart");
  guard_.Unregister();
  TaskRing::Unlink(*this);
  if (continuation_depth_ != 0) {
    ctx_.Scheduler().ReleaseContinuationStack(stack_);
  } else {
    ctx_.Scheduler().ReleaseStackSlot(stack_);
  }
  arena_.Clear();
}

bool Task::IsFinished() const { return ctx_.Scheduler().IsFinished(*this); }

}  // namespace scryva
