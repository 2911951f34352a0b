#pragma once
// Transient arenas: memory for short-lived data, released all at once by rolling back to a
// checkpoint.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/unwind_guard.h"

namespace scryva {

class Arena;
class EngineContext;

// A saved arena state. Rolling back returns every block used since, frees the large blocks
// allocated since and destroys, newest first, the objects committed into the arena since.
// Checkpoints nest strictly; one that goes out of scope rolls back, so an error unwinding
// past it leaves the arena exactly as it was when the checkpoint was taken.
class ArenaCheckpoint {
 public:
  explicit ArenaCheckpoint(Arena& arena);
  ArenaCheckpoint(const ArenaCheckpoint&) = delete;
  ArenaCheckpoint& operator=(const ArenaCheckpoint&) = delete;
  ~ArenaCheckpoint() { RollBack(); }

  // Harmless when already rolled back. Every later checkpoint must have been rolled back.
  void RollBack();
  bool IsActive() const { return active_; }

 private:
  friend class Arena;
  struct Block;

  Arena& arena_;
  Block* saved_in_use_;
  Block* saved_large_;
  std::byte* saved_cursor_;
  size_t saved_remaining_;
  CleanupChain committed_;  // destructors of objects committed while this was innermost
  ArenaCheckpoint* previous_;
  bool active_ = true;
};

// Hands out memory by advancing a cursor through blocks of the accounted heap and never frees
// single allocations. Requests that do not fit and reach the large-request threshold get a
// block of their own; the rest continue in ordinary blocks of `block_size` bytes. Rollbacks
// keep at most two ordinary blocks for reuse.
class Arena {
 public:
  // `large_threshold` must not exceed `block_size`. Nothing is allocated until the first
  // request.
  Arena(EngineContext& ctx, size_t block_size, size_t large_threshold);
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  // Rolls back to the base checkpoint and frees every block.
  ~Arena();

  // n bytes aligned to kAlignment; runtime code 0 when memory is short. The arena is
  // unchanged by a failed request.
  void* Allocate(size_t n);
  // The same, but null when memory is short.
  void* TryAllocate(size_t n);

  // Builds a T in the arena. Unless trivially destructible, it is destroyed by the rollback
  // of the checkpoint that is innermost now (or by the arena's destruction).
  template <class T, class... Args>
  T* New(Args&&... args);

  // Empties the arena for reuse: rolls back to the base and frees the spare blocks.
  void Clear();

  EngineContext& Context() const { return ctx_; }
  // Heap bytes the arena holds, block headers included.
  size_t TotalBytes() const { return total_; }
  size_t Remaining() const { return remaining_; }
  size_t FreeBlockCount() const;
  size_t LargeBlockCount() const;

  static constexpr size_t kAlignment = alignof(std::max_align_t);

 private:
  friend class ArenaCheckpoint;
  using Block = ArenaCheckpoint::Block;

  void* AllocateRounded(size_t n);
  Block* NewBlock(size_t usable);
  void FreeBlock(Block* block);
  void FreeSpareBlocks();
  void* AllocateDestructorRecord();
  void CommitDestructor(void* record, void* object, void (*destroy)(void*));

  EngineContext& ctx_;
  size_t block_size_;
  size_t large_threshold_;
  Block* in_use_ = nullptr;  // newest first
  Block* free_ = nullptr;
  Block* large_ = nullptr;   // newest first
  std::byte* cursor_ = nullptr;
  size_t remaining_ = 0;
  size_t total_ = 0;
  ArenaCheckpoint* innermost_ = nullptr;
  ArenaCheckpoint base_;
};

template <class T, class... Args>
T* Arena::New(Args&&... args) {
  static_assert(alignof(T) <= kAlignment, "the arena aligns to max_align_t");
  if constexpr (std::is_trivially_destructible_v<T>) {
    return ::new (Allocate(sizeof(T))) T(std::forward<Args>(args)...);
  } else {
    // The record of the destructor is taken first, so that once the object exists nothing
    // can fail before its destruction is arranged.
    void* record = AllocateDestructorRecord();
    T* object = ::new (Allocate(sizeof(T))) T(std::forward<Args>(args)...);
    CommitDestructor(record, object, [](void* p) { static_cast<T*>(p)->~T(); });
    return object;
  }
}

}  // namespace scryva
