#pragma once
// Transient arenas: memory for short-lived data, released all at once by rolling back to a
// checkpoint.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/spare_memory_holder.h"
#include "runtime/unwind_guard.h"

namespace scryva {

class Arena;
class EngineContext;
class MemoryAccountant;

// A saved arena state. Rolling back returns every block used since, large ones included, and
// destroys, newest first, the objects committed into the arena since.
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
// keep at most two ordinary blocks for reuse, and a few large blocks up to kSpareLargeBytes:
// a page that draws image after image then maps and faults its large buffers once instead of
// at every draw. A large request served by none of the spares releases the big ones first, so
// that keeping them never raises the peak by more than the small ones. The memory accountant's
// purge releases every arena's spares.
class Arena final : public SpareMemoryHolder {
 public:
  // `large_threshold` must not exceed `block_size`. Nothing is allocated until the first
  // request.
  Arena(EngineContext& ctx, size_t block_size, size_t large_threshold);
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  // Rolls back to the base checkpoint and frees every block.
  ~Arena() override;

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
  // Frees the blocks kept for reuse, ordinary and large, without touching those in use.
  void ReleaseSpareBlocks() override;

  EngineContext& Context() const { return ctx_; }
  // Heap bytes the arena holds, block headers included.
  size_t TotalBytes() const { return total_; }
  size_t Remaining() const { return remaining_; }
  size_t FreeBlockCount() const;
  size_t LargeBlockCount() const;
  size_t SpareLargeBlockCount() const;
  size_t SpareLargeBytes() const { return spare_large_bytes_; }

  static constexpr size_t kAlignment = alignof(std::max_align_t);
  // Large blocks kept for reuse after a rollback: at most this many, holding at most
  // kSpareLargeBytes together (with a hard memory limit, at most a quarter of it).
  static constexpr size_t kSpareLargeBlocks = 8;
  static constexpr size_t kSpareLargeBytes = size_t{64} << 20;
  // A spare serves a request that leaves at most this much of it unused, or the request's own
  // size, whichever is more: a buffer of a whole image is not spent on one row.
  static constexpr size_t kSpareSlack = 64 << 10;
  // A request of at least this many bytes that no spare serves frees the spares before it asks
  // the heap.
  static constexpr size_t kSpareReleaseRequest = 256 << 10;

 private:
  friend class ArenaCheckpoint;
  using Block = ArenaCheckpoint::Block;

  void* AllocateRounded(size_t n);
  Block* NewBlock(size_t usable);
  void FreeBlock(Block* block);
  void FreeSpareBlocks();
  void KeepOrFreeLargeBlock(Block* block);
  Block* TakeSpareLargeBlock(size_t n);
  void FreeSpareLargeBlocks();
  size_t SpareLargeLimit() const;
  void* AllocateDestructorRecord();
  void CommitDestructor(void* record, void* object, void (*destroy)(void*));

  EngineContext& ctx_;
  size_t block_size_;
  size_t large_threshold_;
  Block* in_use_ = nullptr;  // newest first
  Block* free_ = nullptr;
  Block* large_ = nullptr;   // newest first
  Block* spare_large_ = nullptr;
  size_t spare_large_bytes_ = 0;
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
