#include "runtime/engine_error.h"

#include "platform/process.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

void ThrowError(EngineContext& ctx, const ErrorRecord& record) {
  if (ctx.CurrentTask().InnermostFrame() == nullptr) platform::ExitProcess(-1);
  throw EngineError(record);
}

void ThrowRuntimeError(EngineContext& ctx, int32_t code) { ThrowError(ctx, RuntimeError(code)); }

}  // namespace scryva
