#pragma once
// An entry of a cache: a tree node that also lies on the registry's least-recently-used list.

#include <cstdint>

#include "runtime/ordered_tree.h"

namespace scryva {

class CacheMapBase;
class CountedObject;

// The links of the least-recently-used list. The registry's two sentinels are bare links;
// every other link on the list is a CacheEntry.
struct LruLink {
  LruLink* lru_next = nullptr;
  LruLink* lru_prev = nullptr;

  bool IsLinked() const { return lru_next != nullptr || lru_prev != nullptr; }
  // Links this (unlinked) before `position`.
  void LinkBefore(LruLink& position) {
    lru_prev = position.lru_prev;
    lru_next = &position;
    position.lru_prev->lru_next = this;
    position.lru_prev = this;
  }
  // Joins the two neighbours; harmless when unlinked. After the registry's tear-down has cut
  // the list's ends loose, an entry may have a neighbour on one side only.
  void Unlink() {
    if (lru_prev != nullptr) lru_prev->lru_next = lru_next;
    if (lru_next != nullptr) lru_next->lru_prev = lru_prev;
    lru_next = nullptr;
    lru_prev = nullptr;
  }
};

// What the registry keeps of every cached value. The typed entry of a CacheMap adds the key.
struct CacheEntry : OrderedTreeNode, LruLink {
  // The map holds one reference on it.
  CountedObject* value = nullptr;
  // Clock ticks spent making the value, and any charged to it later.
  uint64_t load_time = 0;
  // Bytes charged to the registry for this entry.
  uint64_t byte_cost = 0;
  // The registry's use clock when the entry was admitted.
  uint32_t use_stamp = 0;
  // The eviction score of the latest re-ranking.
  float rank_score = 0;
  CacheMapBase* map = nullptr;
};

}  // namespace scryva
