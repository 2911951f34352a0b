#include "runtime/container_storage.h"

#include "runtime/accounted_memory.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"

namespace scryva {

ContainerStorage::ContainerStorage(Arena& arena) : ctx_(&arena.Context()), arena_(&arena) {}

void* ContainerStorage::Allocate(size_t bytes) const {
  if (bytes == 0) return nullptr;
  if (arena_ == nullptr) return AllocateOrThrow(*ctx_, bytes);
  // Arena storage is kept in multiples of 8 bytes.
  if (bytes > SIZE_MAX - 7) ThrowRuntimeError(*ctx_, kOutOfMemory);
  return arena_->Allocate((bytes + 7) & ~size_t{7});
}

void ContainerStorage::Free(void* block) const {
  if (arena_ == nullptr) FreeAccounted(*ctx_, block);
}

}  // namespace scryva
