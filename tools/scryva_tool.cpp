// scryva-tool: the developer tool. Every subcommand exits 0 on success; on failure it prints
// one line "error: DOMAIN CODE: what failed" on standard error and exits 1.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/services.h"
#include "runtime/accounted_memory.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace {

using scryva::EngineContext;
using scryva::ErrorRecord;

int Usage() {
  std::fprintf(stderr,
               "usage: scryva-tool demo\n"
               "  demo   exercise the engine runtime: memory accounting, arenas, errors\n");
  return 2;
}

int Fail(const ErrorRecord& error, const char* what) {
  std::fprintf(stderr, "error: %s %d: %s\n", error.domain, error.code, what);
  return 1;
}

// What the engine can do today: allocate under a budget, keep transient data in an arena,
// and report a failure as an error record while everything held is released.
int RunDemo(EngineContext& ctx) {
  scryva::MemoryAccountant& accountant = ctx.Accountant();
  std::printf("engine context: %llu bytes in use (the main task)\n",
              static_cast<unsigned long long>(accountant.BytesInUse()));
  auto error = scryva::TryRun(ctx, [&] {
    scryva::Arena& arena = ctx.CurrentTask().TransientArena();
    scryva::ArenaCheckpoint checkpoint(arena);
    for (int i = 0; i < 1000; ++i) arena.Allocate(100);
    std::printf("arena after 1000 requests of 100 bytes: %zu heap bytes, %llu in use\n",
                arena.TotalBytes(), static_cast<unsigned long long>(accountant.BytesInUse()));
    checkpoint.RollBack();
    std::printf("arena after rollback: %zu heap bytes kept for reuse\n", arena.TotalBytes());

    scryva::MemoryLimits limits = accountant.Limits();
    limits.hard_limit = accountant.BytesInUse() + 1000;
    accountant.SetLimits(limits);
    std::printf("hard limit set 1000 bytes above the bytes in use; asking for 2000...\n");
    scryva::AllocateOrThrow(ctx, 2000);
  });
  if (error) {
    std::printf("caught: %s code %d (out of memory), %llu bytes in use, peak %llu\n",
                error->domain, error->code,
                static_cast<unsigned long long>(accountant.BytesInUse()),
                static_cast<unsigned long long>(accountant.Peak()));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  scryva::platform::SystemServices services;
  std::unique_ptr<EngineContext> ctx = EngineContext::Create(nullptr, services.Get());
  if (!ctx) return Fail(scryva::RuntimeError(scryva::kOutOfMemory), "engine set-up");
  const std::string command = argv[1];
  if (command == "demo") return RunDemo(*ctx);
  return Usage();
}
