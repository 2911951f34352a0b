#pragma once
// The registry of every cache of the engine, and the purge that keeps them within budget.

#include <cstddef>
#include <cstdint>

#include "runtime/cache_entry.h"
#include "runtime/cache_purger.h"

namespace scryva {

class CacheMapBase;
class EngineContext;

// Every CacheMap registers here. The entries of all maps lie on one least-recently-used list
// (least recent next to the head sentinel, most recent next to the tail sentinel), and the
// registry keeps their total byte cost and count. A purge evicts, from the least recent end,
// the entries whose values only their map still references, until the cached bytes reach a
// target; asked to re-rank, it first reorders the whole list by eviction score (lowest
// first, ties in recency order), unless more than kEntryLimit entries exist.
//
// Invariants: every entry on the list is in its map's tree and counted, and the other way
// round; cached bytes is the sum of their costs; peak >= cached bytes.
class CacheRegistry final : public CachePurger {
 public:
  explicit CacheRegistry(EngineContext& ctx);
  CacheRegistry(const CacheRegistry&) = delete;
  CacheRegistry& operator=(const CacheRegistry&) = delete;

  uint64_t CacheEntryCount() const override { return entry_count_; }
  // Brings the cached bytes down by `bytes` (to 0 when that is more than there is): one
  // pass, then further passes without re-ranking while bytes remain above the target and
  // the last pass evicted something. Swallows every error of the re-ranking except the
  // cancellation of the current task, which it passes on.
  void PurgeCachesBy(uint64_t bytes, bool rerank) override;
  // One pass towards `target`; returns the cached bytes after it. A call made while a purge
  // runs (from a value's release, say) returns at once without evicting. Target 0 with
  // re-ranking evicts everything that can go (the program going to the background).
  uint64_t PurgeCaches(uint64_t target, bool rerank);

  uint64_t CachedBytes() const override { return cached_bytes_; }
  uint64_t PeakCachedBytes() const { return peak_cached_bytes_; }
  uint32_t UseClock() const { return use_clock_; }
  bool IsPurging() const { return purging_; }
  // Entries a purge has asked whether they may go, so far (a measure of its work, for tests).
  uint64_t PurgeChecks() const { return purge_checks_; }
  size_t MapCount() const;

  // Calls fn(const CacheEntry&) for every entry, least recently used first.
  template <class Fn>
  void ForEachByRecency(Fn&& fn) const {
    for (const LruLink* link = head_.lru_next; link != nullptr && link != &tail_;
         link = link->lru_next) {
      fn(static_cast<const CacheEntry&>(*link));
    }
  }

  // Tear-down: cuts the list loose from the two sentinels, whatever entries still neighbour
  // them. Only the engine context's destruction calls it.
  void UnlinkSentinels();

  // Above this many entries a purge does not re-rank: scoring and sorting stay bounded.
  static constexpr uint64_t kEntryLimit = 5'000;

 private:
  friend class CacheMapBase;

  // Links the entry at the most recent end, stamps it with the next use clock and counts it.
  void Admit(CacheEntry& entry);
  // Moves the entry to the most recent end; the stamp stays.
  void Touch(CacheEntry& entry);
  // Takes the entry off the list and out of the totals.
  void Withdraw(CacheEntry& entry);
  // Adds `time` to the entry's load time and makes `new_cost` its byte cost.
  void Charge(CacheEntry& entry, uint64_t time, uint64_t new_cost);
  void LinkMap(CacheMapBase& map);
  void UnlinkMap(CacheMapBase& map);

  size_t PurgePass(uint64_t target, bool rerank);
  void RerankPassingOnCancellation();
  void Rerank();
  size_t EvictDownTo(uint64_t target);
  void Evict(CacheEntry& entry);
  void AddCost(uint64_t cost);

  EngineContext& ctx_;
  uint32_t use_clock_ = 0;
  uint64_t cached_bytes_ = 0;
  uint64_t entry_count_ = 0;
  LruLink head_;
  LruLink tail_;
  bool purging_ = false;
  CacheMapBase* first_map_ = nullptr;  // newest first
  uint64_t peak_cached_bytes_ = 0;
  uint64_t purge_checks_ = 0;
};

}  // namespace scryva
