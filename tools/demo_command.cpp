// scryva-tool demo: what the engine runtime does on its own.

#include <cstdio>

#include "runtime/accounted_memory.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tools/tool_commands.h"

namespace scryva::tool {

// What the engine can do today: allocate under a budget, keep transient data in an arena,
// and report a failure as an error record while everything held is released.
int RunDemo(EngineContext& ctx, const Arguments& /*arguments*/) {
  MemoryAccountant& accountant = ctx.Accountant();
  std::printf("engine context: %llu bytes in use (the main task)\n",
              static_cast<unsigned long long>(accountant.BytesInUse()));
  auto error = TryRun(ctx, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    for (int i = 0; i < 1000; ++i) arena.Allocate(100);
    std::printf("arena after 1000 requests of 100 bytes: %zu heap bytes, %llu in use\n",
                arena.TotalBytes(), static_cast<unsigned long long>(accountant.BytesInUse()));
    checkpoint.RollBack();
    std::printf("arena after rollback: %zu heap bytes kept for reuse\n", arena.TotalBytes());

    MemoryLimits limits = accountant.Limits();
    limits.hard_limit = accountant.BytesInUse() + 1000;
    accountant.SetLimits(limits);
    std::printf("hard limit set 1000 bytes above the bytes in use; asking for 2000...\n");
    AllocateOrThrow(ctx, 2000);
  });
  if (error) {
    std::printf("caught: %s code %d (out of memory), %llu bytes in use, peak %llu\n",
                error->domain, error->code,
                static_cast<unsigned long long>(accountant.BytesInUse()),
                static_cast<unsigned long long>(accountant.Peak()));
  }
  return 0;
}

}  // namespace scryva::tool
