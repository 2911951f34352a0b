#pragma once
// Every heap allocation of the engine goes through the memory accountant.

#include <cstddef>
#include <cstdint>

#include "platform/heap.h"
#include "runtime/memory_limits.h"
#include "runtime/spare_memory_holder.h"

namespace scryva {

class CachePurger;

// Keeps the heap bytes in use and their peak, purges caches before an allocation would pass
// the cache budget, retries a failed heap request with growing purges, and refuses at once a
// request that would pass the hard limit. When the memory outside the caches alone passes the
// budget, the caches keep a small working set (up to twice the minimum purge) rather than
// being emptied by every allocation.
//
// A block is "counted" when the size the heap reports for it is at most the counted-block
// maximum; only counted blocks change the bytes in use. Invariant: bytes in use is the sum of
// the heap sizes of the live counted blocks, and peak >= bytes in use.
class MemoryAccountant {
 public:
  explicit MemoryAccountant(platform::Heap& heap) : heap_(heap) {}
  MemoryAccountant(const MemoryAccountant&) = delete;
  MemoryAccountant& operator=(const MemoryAccountant&) = delete;

  // A block of at least n bytes, or null when memory stays short after the purges and
  // retries. Never throws an error of its own; a purge may pass on the cancellation of the
  // current task.
  void* Allocate(size_t n);
  // Frees a block from Allocate; null is ignored.
  void Free(void* block);
  // The size the heap reports for a block.
  size_t BlockSize(const void* block) const { return heap_.BlockSize(block); }

  // Purging stays off until the caches are attached (the engine context does this once its
  // set-up is far enough); without them the budget test never purges.
  void AttachCaches(CachePurger* caches) { caches_ = caches; }
  // Frees cache memory outside an allocation (for instance when the program goes to the
  // background), and first the blocks the arenas keep only for speed. Returns whether it ran
  // (false while another purge is running).
  bool PurgeForRequest(uint64_t bytes, bool rerank);

  // Every holder of spare blocks over this accountant (every arena) is listed from its
  // construction to its destruction, so that a purge can release the blocks it keeps for reuse.
  void LinkSpareMemory(SpareMemoryHolder& holder);
  void UnlinkSpareMemory(SpareMemoryHolder& holder);

  const MemoryLimits& Limits() const { return limits_; }
  void SetLimits(const MemoryLimits& limits) { limits_ = limits; }
  uint64_t BytesInUse() const { return bytes_in_use_; }
  uint64_t Peak() const { return peak_; }
  // Starts the peak again from the bytes in use now, to measure one stretch of work.
  void ResetPeak() { peak_ = bytes_in_use_; }
  bool IsPurging() const { return purging_; }

  // Purge retries after a failed heap request.
  static constexpr int kAllocationRetries = 8;
  // Headroom charged per cache entry in the budget test.
  static constexpr uint64_t kBytesPerCacheEntry = 8;

 private:
  bool IsCounted(size_t heap_size) const { return heap_size <= limits_.counted_block_maximum; }
  bool PurgeIfOverBudget(size_t n);

  platform::Heap& heap_;
  CachePurger* caches_ = nullptr;
  SpareMemoryHolder* first_holder_ = nullptr;  // newest first
  MemoryLimits limits_;
  uint64_t bytes_in_use_ = 0;
  uint64_t peak_ = 0;
  bool purging_ = false;
};

}  // namespace scryva
