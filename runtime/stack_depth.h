#pragma once
// Guards of the engine's recursive operations against running out of stack.

#include "runtime/engine_context.h"

namespace scryva {

// Runtime code 4 when the current task's stack (a worker's own stack, or the thread's stack
// on the main task) has less than its error reserve left. Called on entry by every recursive
// operation, so that deep input ends in an error instead of a fault.
[[gnu::always_inline]] inline void CheckStackDepth(EngineContext& ctx) {
  ctx.Scheduler().CheckStackDepth();
}

// True when the current task's stack has less than the deep-work reserve left: the caller
// should continue its deep work on a fresh task. On the main task only near the end of the
// thread's stack, and never while it runs a call for a worker.
[[gnu::always_inline]] inline bool StackNearLimit(EngineContext& ctx) {
  return ctx.Scheduler().StackNearLimit();
}

}  // namespace scryva
