#pragma once
// Where a container's memory comes from: the accountant, or a transient arena.

#include <cstddef>

namespace scryva {

class Arena;
class EngineContext;

// Every engine container takes its storage through one of these. Heap storage is counted by
// the accountant and freed block by block; arena storage is carved from an Arena, rounded up
// to a multiple of 8 bytes, and "freeing" it only forgets it: the arena takes it back when it
// rolls back past the allocation. Either way a failed request raises runtime code 0 and
// changes nothing.
class ContainerStorage {
 public:
  explicit ContainerStorage(EngineContext& ctx) : ctx_(&ctx) {}
  explicit ContainerStorage(Arena& arena);

  // `bytes` may be 0: the answer is then null and nothing is allocated.
  void* Allocate(size_t bytes) const;
  // Null is ignored; arena blocks are only forgotten.
  void Free(void* block) const;

  EngineContext& Context() const { return *ctx_; }
  Arena* ArenaOrNull() const { return arena_; }
  bool IsArena() const { return arena_ != nullptr; }

 private:
  EngineContext* ctx_;
  Arena* arena_ = nullptr;
};

}  // namespace scryva
