#include "runtime/allocation_guard.h"

#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

AllocationGuard::AllocationGuard(EngineContext& ctx, void* block)
    : ctx_(ctx), task_(ctx.CurrentTask()), block_(block) {
  if (task_.OpenAllocationGuards() >= kMaxAllocationGuards) {
    ctx_.Accountant().Free(block_);
    ThrowRuntimeError(ctx_, kOutOfRange);
  }
  task_.AdjustOpenAllocationGuards(+1);
}

AllocationGuard::~AllocationGuard() {
  ctx_.Accountant().Free(block_);
  task_.AdjustOpenAllocationGuards(-1);
}

}  // namespace scryva
