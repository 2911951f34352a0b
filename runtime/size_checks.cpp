#include "runtime/size_checks.h"

#include "runtime/engine_error.h"

namespace scryva {

uint32_t AlignSizeOrThrow(EngineContext& ctx, uint32_t n) {
  if (n >= 0xFFFFFFFCu) ThrowRuntimeError(ctx, kOutOfRange);
  return (n + 3u) & ~3u;
}

uint32_t MultiplySizeOrThrow(EngineContext& ctx, uint32_t count, uint32_t size) {
  if (count == 0) return 0;
  if (size > 0xFFFFFFFFu / count) ThrowRuntimeError(ctx, kOutOfRange);
  return count * size;
}

uint64_t MultiplySizeOrThrow64(EngineContext& ctx, uint64_t count, uint64_t size,
                               uint64_t limit) {
  if (count == 0) return 0;
  if (size > limit / count) ThrowRuntimeError(ctx, kOutOfRange);
  return count * size;
}

}  // namespace scryva
