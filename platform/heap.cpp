#include "platform/heap.h"

#include <malloc.h>

#include <cstdlib>

namespace scryva::platform {

void* SystemHeap::Allocate(size_t n) { return std::malloc(n); }

size_t SystemHeap::BlockSize(const void* block) {
  return block == nullptr ? 0 : malloc_usable_size(const_cast<void*>(block));
}

void SystemHeap::Free(void* block) { std::free(block); }

}  // namespace scryva::platform
