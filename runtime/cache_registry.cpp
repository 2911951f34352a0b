#include "runtime/cache_registry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "runtime/cache_map_base.h"
#include "runtime/counted_handle.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// Holds the purging flag for the life of a pass, however the pass ends.
class PurgingScope {
 public:
  explicit PurgingScope(bool& flag) : flag_(flag) { flag_ = true; }
  PurgingScope(const PurgingScope&) = delete;
  PurgingScope& operator=(const PurgingScope&) = delete;
  ~PurgingScope() { flag_ = false; }

 private:
  bool& flag_;
};

float ScoreOf(const LruLink& link) { return static_cast<const CacheEntry&>(link).rank_score; }

// Sorts a null-terminated chain of links by ascending score: a bottom-up merge sort over the
// next links, stable, so that entries of equal score keep their recency order. Needs no
// memory, which matters because a purge usually runs when memory is short. Returns the new
// first link; the previous links are left for the caller to rebuild.
LruLink* SortChainByScore(LruLink* chain) {
  if (chain == nullptr) return nullptr;
  for (size_t run = 1;; run *= 2) {
    LruLink* rest = chain;
    LruLink sorted;  // only its next link is used: the head of the merged chain
    LruLink* sorted_last = &sorted;
    size_t merges = 0;
    while (rest != nullptr) {
      ++merges;
      // Merge the run starting at `left` with the run after it.
      LruLink* left = rest;
      LruLink* right = rest;
      size_t left_size = 0;
      while (left_size < run && right != nullptr) {
        ++left_size;
        right = right->lru_next;
      }
      size_t right_size = run;
      while (left_size > 0 || (right_size > 0 && right != nullptr)) {
        LruLink* next;
        if (left_size == 0) {
          next = right;
          right = right->lru_next;
          --right_size;
        } else if (right_size == 0 || right == nullptr || !(ScoreOf(*right) < ScoreOf(*left))) {
          next = left;
          left = left->lru_next;
          --left_size;
        } else {
          next = right;
          right = right->lru_next;
          --right_size;
        }
        sorted_last->lru_next = next;
        sorted_last = next;
      }
      rest = right;
    }
    sorted_last->lru_next = nullptr;
    chain = sorted.lru_next;
    if (merges <= 1) return chain;
  }
}

}  // namespace

CacheRegistry::CacheRegistry(EngineContext& ctx) : ctx_(ctx) {
  head_.lru_next = &tail_;
  tail_.lru_prev = &head_;
}

size_t CacheRegistry::MapCount() const {
  size_t count = 0;
  for (const CacheMapBase* map = first_map_; map != nullptr; map = map->next_map_) ++count;
  return count;
}

void CacheRegistry::AddCost(uint64_t cost) {
  cached_bytes_ += cost;
  peak_cached_bytes_ = std::max(peak_cached_bytes_, cached_bytes_);
}

void CacheRegistry::Admit(CacheEntry& entry) {
  entry.Unlink();
  entry.LinkBefore(tail_);
  entry.use_stamp = ++use_clock_;
  ++entry_count_;
  AddCost(entry.byte_cost);
}

void CacheRegistry::Touch(CacheEntry& entry) {
  entry.Unlink();
  entry.LinkBefore(tail_);
}

void CacheRegistry::Withdraw(CacheEntry& entry) {
  entry.Unlink();
  cached_bytes_ -= std::min(entry.byte_cost, cached_bytes_);
  if (entry_count_ != 0) --entry_count_;
}

void CacheRegistry::Charge(CacheEntry& entry, uint64_t time, uint64_t new_cost) {
  entry.load_time += time;
  cached_bytes_ -= std::min(entry.byte_cost, cached_bytes_);
  entry.byte_cost = new_cost;
  AddCost(new_cost);
}

void CacheRegistry::LinkMap(CacheMapBase& map) {
  map.previous_map_ = nullptr;
  map.next_map_ = first_map_;
  if (first_map_ != nullptr) first_map_->previous_map_ = &map;
  first_map_ = &map;
}

void CacheRegistry::UnlinkMap(CacheMapBase& map) {
  if (map.previous_map_ != nullptr) {
    map.previous_map_->next_map_ = map.next_map_;
  } else if (first_map_ == &map) {
    first_map_ = map.next_map_;
  }
  if (map.next_map_ != nullptr) map.next_map_->previous_map_ = map.previous_map_;
  map.next_map_ = nullptr;
  map.previous_map_ = nullptr;
}

void CacheRegistry::UnlinkSentinels() {
  if (head_.lru_next != nullptr && head_.lru_next != &tail_) head_.lru_next->lru_prev = nullptr;
  if (tail_.lru_prev != nullptr && tail_.lru_prev != &head_) tail_.lru_prev->lru_next = nullptr;
  head_.lru_next = nullptr;
  tail_.lru_prev = nullptr;
}

void CacheRegistry::PurgeCachesBy(uint64_t bytes, bool rerank) {
  const uint64_t target = bytes >= cached_bytes_ ? 0 : cached_bytes_ - bytes;
  size_t evicted = PurgePass(target, rerank);
  // A release may have made entries that were skipped purgeable.
  while (cached_bytes_ > target && evicted != 0) evicted = PurgePass(target, /*rerank=*/false);
}

uint64_t CacheRegistry::PurgeCaches(uint64_t target, bool rerank) {
  PurgePass(target, rerank);
  return cached_bytes_;
}

size_t CacheRegistry::PurgePass(uint64_t target, bool rerank) {
  // A purge never starts a nested purge: releasing values frees memory and may allocate.
  if (purging_) return 0;
  PurgingScope purging(purging_);
  if (rerank) RerankPassingOnCancellation();
  return EvictDownTo(target);
}

void CacheRegistry::RerankPassingOnCancellation() {
  if (entry_count_ == 0 || entry_count_ > kEntryLimit) return;
  // A map's score function may fail. The list is only reordered once every score is in, so
  // a failure leaves it in recency order and costs no more than the better order; a
  // cancellation must still reach the task's own handler.
  const std::optional<ErrorRecord> error = TryRun(ctx_, [this] { Rerank(); });
  if (error && error->IsRuntime(kCancelled)) ThrowError(ctx_, *error);
}

void CacheRegistry::Rerank() {
  for (CacheMapBase* map = first_map_; map != nullptr; map = map->next_map_) {
    for (OrderedTreeNode* node = OrderedTreeCore::Leftmost(map->Entries().Root());
         node != nullptr; node = OrderedTreeCore::Next(node)) {
      CacheEntry& entry = static_cast<CacheEntry&>(*node);
      const float score = map->Score(entry, use_clock_ - entry.use_stamp);
      // A map's own score function might answer NaN, which no sort can order.
      entry.rank_score = std::isnan(score) ? -std::numeric_limits<float>::infinity() : score;
    }
  }
  // Take the entries off the sentinels, sort them, and hang them back in the new order.
  if (head_.lru_next == &tail_) return;
  tail_.lru_prev->lru_next = nullptr;
  LruLink* first = SortChainByScore(head_.lru_next);
  LruLink* previous = &head_;
  for (LruLink* link = first; link != nullptr; link = link->lru_next) {
    previous->lru_next = link;
    link->lru_prev = previous;
    previous = link;
  }
  previous->lru_next = &tail_;
  tail_.lru_prev = previous;
}

size_t CacheRegistry::EvictDownTo(uint64_t target) {
  size_t evicted = 0;
  // The release of an evicted value may take other entries off the list anywhere, but never
  // this cursor, which holds the walk's place meanwhile: going on from it rather than from
  // the least recent entry keeps a purge from walking again past every entry still in use
  // for each one it evicts (entries held by live fonts or pages made purges quadratic).
  struct Cursor : LruLink {
    // Off the list however the walk ends: a link on the stack must not outlive it there.
    ~Cursor() { Unlink(); }
  } cursor;
  for (;;) {
    const size_t evicted_before = evicted;
    LruLink* link = head_.lru_next;
    while (link != &tail_ && cached_bytes_ > target) {
      CacheEntry& entry = static_cast<CacheEntry&>(*link);
      ++purge_checks_;
      if (!entry.map->IsPurgeable(entry)) {
        link = link->lru_next;
        continue;
      }
      cursor.LinkBefore(entry);
      Evict(entry);
      ++evicted;
      link = cursor.lru_next;
      cursor.Unlink();
    }
    // A release may have made entries behind the cursor purgeable: another walk takes them,
    // least recent first, until one evicts nothing.
    if (cached_bytes_ <= target || evicted == evicted_before) return evicted;
  }
}

void CacheRegistry::Evict(CacheEntry& entry) {
  CacheMapBase& map = *entry.map;
  CountedObject* value = entry.value;
  // Every piece of bookkeeping is done before the value is released, so whatever its
  // destructor does meets a consistent registry and map.
  Withdraw(entry);
  map.Entries().Erase(&entry);
  map.DestroyEntry(&entry);
  DropReference(ctx_, value);
}

}  // namespace scryva
