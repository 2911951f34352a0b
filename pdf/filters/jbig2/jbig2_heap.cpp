#include "pdf/filters/jbig2/jbig2_heap.h"

#include <algorithm>

#include "pdf/filters/jbig2/jbig2_status.h"
#include "runtime/engine_context.h"
#include "runtime/memory_accountant.h"

namespace scryva {

Jbig2Limits Jbig2Limits::ForEngine(EngineContext& ctx) {
  Jbig2Limits limits;
  const uint64_t hard = ctx.Accountant().Limits().hard_limit;
  if (hard != MemoryLimits::kNoHardLimit) {
    limits.max_bitmap_bytes = std::min(kBitmapBytesCeiling, hard / 2);
  }
  return limits;
}

void* Jbig2Heap::AllocateArray(uint64_t count, uint64_t size) {
  if (size != 0 && count > SIZE_MAX / size) Jbig2Fail(ctx_, kJbig2TooLarge);
  return Allocate(static_cast<size_t>(count * size));
}

void* Jbig2Heap::AllocateWithinLimit(uint64_t count, uint64_t size) {
  if (size != 0 && count > limits_.max_bitmap_bytes / size) Jbig2Fail(ctx_, kJbig2TooLarge);
  return Allocate(static_cast<size_t>(count * size));
}

}  // namespace scryva
