#pragma once
// Charging long loops so that other tasks get the processor.

#include <cstdint>

#include "runtime/engine_context.h"

namespace scryva {

// Subtracts `units` from the work budget; when it is used up and the current task may yield,
// the budget is refilled and the other runnable tasks run before this returns. Runtime code 3
// when the task was cancelled meanwhile.
inline void ChargeWorkBudget(EngineContext& ctx, int32_t units) {
  ctx.Scheduler().ChargeWorkBudget(units);
}

}  // namespace scryva
