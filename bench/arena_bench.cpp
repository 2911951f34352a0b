// Arena allocation beside malloc/free for many small short-lived blocks.

#include <cstdlib>
#include <vector>

#include "bench/bench_timer.h"
#include "platform/services.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

int main() {
  using namespace scryva;
  platform::SystemServices services;
  auto ctx = EngineContext::Create(nullptr, services.Get());
  constexpr int kRequests = 100'000;
  constexpr int kRepeats = 20;

  double arena_seconds = 0;
  TryRun(*ctx, [&] {
    Arena& arena = ctx->CurrentTask().TransientArena();
    arena_seconds = bench::BestSeconds(kRepeats, [&] {
      ArenaCheckpoint checkpoint(arena);
      for (int i = 0; i < kRequests; ++i) bench::KeepAlive(arena.Allocate(24 + (i & 63)));
    });
  });

  std::vector<void*> blocks(kRequests);
  const double malloc_seconds = bench::BestSeconds(kRepeats, [&] {
    for (int i = 0; i < kRequests; ++i) blocks[i] = std::malloc(24 + (i & 63));
    for (void* block : blocks) std::free(block);
  });

  std::printf("%d small requests, then release all (best of %d)\n", kRequests, kRepeats);
  bench::PrintRate("arena allocate + rollback", kRequests, arena_seconds);
  bench::PrintRate("malloc + free", kRequests, malloc_seconds);
  bench::PrintRatio("speed ratio arena / malloc", malloc_seconds, arena_seconds);
  return 0;
}
