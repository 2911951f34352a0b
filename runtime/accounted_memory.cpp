#include "runtime/accounted_memory.h"

namespace scryva {

void* AllocateOrThrow(EngineContext& ctx, size_t n) {
  void* block = ctx.Accountant().Allocate(n);
  if (block == nullptr) ThrowRuntimeError(ctx, kOutOfMemory);
  return block;
}

void FreeAccounted(EngineContext& ctx, void* block) { ctx.Accountant().Free(block); }

}  // namespace scryva
