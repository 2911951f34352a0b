#include "runtime/memory_accountant.h"

#include <algorithm>

#include "runtime/cache_purger.h"

namespace scryva {

namespace {

// Sets a flag for the life of a scope and restores it however the scope ends, a thrown
// cancellation included.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
  ~FlagScope() { flag_ = saved_; }

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

bool MemoryAccountant::PurgeForRequest(uint64_t bytes, bool rerank) {
  // A purge never starts a nested purge (an eviction frees memory, and may allocate).
  if (purging_) return false;
  FlagScope purging(purging_);
  // Spare arena blocks cost nothing to give up but a later fault-in; cached values cost their
  // reload, so they go second.
  for (SpareMemoryHolder* holder = first_holder_; holder != nullptr;
       holder = holder->next_holder_) {
    holder->ReleaseSpareBlocks();
  }
  if (caches_ != nullptr) caches_->PurgeCachesBy(std::max(bytes, limits_.minimum_purge), rerank);
  return true;
}

bool MemoryAccountant::PurgeIfOverBudget(size_t n) {
  if (caches_ == nullptr || !IsCounted(n)) return false;
  const uint64_t with_headroom = n + kBytesPerCacheEntry * caches_->CacheEntryCount();
  const uint64_t after = bytes_in_use_ + with_headroom;
  if (after <= limits_.cache_budget) return false;
  const uint64_t cached = caches_->CachedBytes();
  const uint64_t others = after > cached ? after - cached : 0;
  if (others > limits_.cache_budget && after <= limits_.hard_limit) {
    // The memory the caches do not hold passes the budget by itself, so no purge can bring
    // the request under it; evicting the entries in use would only make every following
    // step load them again (a long outline re-read a file page and a cross-reference block
    // per item). The caches keep a working set instead: up to twice the minimum purge, cut
    // back to it, and never so much that it would push a request past the hard limit. The
    // arenas' spare blocks go with that cut, not on every allocation: the walk over every
    // arena would again cost in proportion to all the memory in use.
    const uint64_t keep = std::min(limits_.minimum_purge, (limits_.hard_limit - others) / 2);
    if (cached <= 2 * keep) return false;
    return PurgeForRequest(cached - keep, /*rerank=*/true);
  }
  return PurgeForRequest(with_headroom, /*rerank=*/true);
}

void MemoryAccountant::LinkSpareMemory(SpareMemoryHolder& holder) {
  holder.previous_holder_ = nullptr;
  holder.next_holder_ = first_holder_;
  if (first_holder_ != nullptr) first_holder_->previous_holder_ = &holder;
  first_holder_ = &holder;
}

void MemoryAccountant::UnlinkSpareMemory(SpareMemoryHolder& holder) {
  if (holder.previous_holder_ != nullptr) {
    holder.previous_holder_->next_holder_ = holder.next_holder_;
  } else if (first_holder_ == &holder) {
    first_holder_ = holder.next_holder_;
  }
  if (holder.next_holder_ != nullptr) holder.next_holder_->previous_holder_ = holder.previous_holder_;
  holder.next_holder_ = nullptr;
  holder.previous_holder_ = nullptr;
}

void* MemoryAccountant::Allocate(size_t n) {
  bool previous_purge_ran = PurgeIfOverBudget(n);
  // A counted request past the hard limit fails without trying the heap.
  if (IsCounted(n) && bytes_in_use_ + n > limits_.hard_limit) return nullptr;

  void* block = heap_.Allocate(n);
  if (block == nullptr && n != 0) {
    uint64_t purge = n;
    for (int retry = 0; retry < kAllocationRetries && block == nullptr; ++retry) {
      if (purge > UINT64_MAX / 2) break;
      purge *= 2;
      // Re-ranking is costly; only a purge that follows an attempt that did not run does it.
      previous_purge_ran = PurgeForRequest(purge, /*rerank=*/!previous_purge_ran);
      block = heap_.Allocate(n);
    }
  }
  if (block == nullptr) return nullptr;

  const size_t size = heap_.BlockSize(block);
  if (IsCounted(size)) {
    bytes_in_use_ += size;
    peak_ = std::max(peak_, bytes_in_use_);
  }
  return block;
}

void MemoryAccountant::Free(void* block) {
  if (block == nullptr) return;
  const size_t size = heap_.BlockSize(block);
  if (IsCounted(size)) {
    // A block allocated while the counted-block maximum was lower was never counted; it must
    // not drive the count below zero once the maximum has been raised.
    bytes_in_use_ -= std::min<uint64_t>(size, bytes_in_use_);
  }
  heap_.Free(block);
}

}  // namespace scryva
