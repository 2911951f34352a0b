#pragma once
// What the cache registry needs of every cache map, whatever its key and value types.

#include <cstddef>
#include <cstdint>

#include "runtime/cache_entry.h"
#include "runtime/ordered_tree.h"

namespace scryva {

class CacheRegistry;
class EngineContext;

// A map registers with the context's CacheRegistry for its whole life. The typed CacheMap
// derives from it and supplies the rules of its values and the destruction of its entries.
class CacheMapBase {
 public:
  CacheMapBase(const CacheMapBase&) = delete;
  CacheMapBase& operator=(const CacheMapBase&) = delete;

  EngineContext& Context() const { return ctx_; }

 protected:
  explicit CacheMapBase(EngineContext& ctx);
  // The derived map has already taken every entry out (see CacheMap).
  virtual ~CacheMapBase();

  CacheRegistry& Registry() const;
  void AdmitEntry(CacheEntry& entry);
  void TouchEntry(CacheEntry& entry);
  void WithdrawEntry(CacheEntry& entry);
  void ChargeEntry(CacheEntry& entry, uint64_t time, uint64_t new_cost);

 private:
  friend class CacheRegistry;
  friend void ChargeCacheEntryCost(CacheEntry& entry, uint64_t time, uint64_t new_cost);

  // Whether the entry's value may be evicted now.
  virtual bool IsPurgeable(const CacheEntry& entry) const = 0;
  // The entry's eviction score; `age` is the number of admissions since its own.
  virtual float Score(const CacheEntry& entry, uint32_t age) const = 0;
  // The tree of the map's entries, walked in key order by the re-ranking and unlinked from
  // by the eviction.
  virtual OrderedTreeCore& Entries() = 0;
  // Frees an entry that is out of the tree and off the list; its value's reference has been
  // taken over by the caller.
  virtual void DestroyEntry(CacheEntry* entry) = 0;

  EngineContext& ctx_;
  CacheMapBase* next_map_ = nullptr;
  CacheMapBase* previous_map_ = nullptr;
};

// For a value that grows after admission and knows its entry (a cached colour space building
// transforms, a scaled font adding bitmaps): adds `time` to the entry's load time and makes
// `new_cost` its byte cost, the cached total following (and its peak raised when passed).
void ChargeCacheEntryCost(CacheEntry& entry, uint64_t time, uint64_t new_cost);

}  // namespace scryva
