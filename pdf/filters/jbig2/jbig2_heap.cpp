#include "pdf/filters/jbig2/jbig2_heap.h"

#include "pdf/filters/jbig2/jbig2_status.h"

namespace scryva {

void* Jbig2Heap::AllocateArray(uint64_t count, uint64_t size) {
  if (size != 0 && count > SIZE_MAX / size) Jbig2Fail(ctx_, kJbig2TooLarge);
  return Allocate(static_cast<size_t>(count * size));
}

void* Jbig2Heap::AllocateWithinLimit(uint64_t count, uint64_t size) {
  if (size != 0 && count > limits_.max_bitmap_bytes / size) Jbig2Fail(ctx_, kJbig2TooLarge);
  return Allocate(static_cast<size_t>(count * size));
}

}  // namespace scryva
