#pragma once
// A cache: a sorted map of counted values that the memory accountant may purge at any time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/clock.h"
#include "runtime/accounted_memory.h"
#include "runtime/cache_map_base.h"
#include "runtime/counted_handle.h"
#include "runtime/eviction_score.h"
#include "runtime/key_order.h"
#include "runtime/ordered_tree.h"
#include "runtime/typed_buffer.h"

namespace scryva {

// How a CacheMap keeps its keys: by value, except names, which are copied into an accounted
// buffer of their own.
template <class Key>
struct CacheKeyStorage {
  using Stored = Key;
  static Stored Store(EngineContext&, const Key& key) { return key; }
  static const Key& View(const Stored& stored) { return stored; }
};
template <>
struct CacheKeyStorage<std::string_view> {
  using Stored = ByteBuffer;
  static ByteBuffer Store(EngineContext& ctx, std::string_view name) {
    ByteBuffer copy(ctx, name.size());
    if (!name.empty()) std::memcpy(copy.Data(), name.data(), name.size());
    return copy;
  }
  static std::string_view View(const ByteBuffer& stored) {
    return {reinterpret_cast<const char*>(stored.Data()), stored.Size()};
  }
};

// What a loader hands to CacheMap::FindOrLoad: the new value and the bytes to charge for it.
template <class Value>
struct CacheLoad {
  CountedHandle<Value> value;
  uint64_t byte_cost = 0;
};

// A map from Key to counted values of type Value (a CountedObject), ordered by KeyOrder<Key>,
// whose entries the registry may evict whenever memory runs short. The map holds one
// reference on each value; by default an entry may be evicted when that is the only one
// left. A map with other rules derives and overrides IsValuePurgeable and ValueScore.
//
// Lookup leaves the least-recently-used order alone; FindOrLoad moves a hit to the most
// recent end and, on a miss, times the load with the context's clock and admits the value.
template <class Key, class Value>
class CacheMap : public CacheMapBase {
  static_assert(std::is_base_of_v<CountedObject, Value>, "cached values are counted objects");

 public:
  explicit CacheMap(EngineContext& ctx)
      : CacheMapBase(ctx), tree_(EntryOrder(), RetireEntry{&ctx}) {}
  // Every entry leaves the registry and every value is released.
  ~CacheMap() override { Clear(); }

  size_t Count() const { return tree_.Size(); }

  // A handle on the cached value, or an empty one. The recency order is not touched.
  CountedHandle<Value> Lookup(const Key& key) const {
    Entry* entry = tree_.Find(key);
    return entry == nullptr ? CountedHandle<Value>() : HandleOn(*entry);
  }

  // A handle on the cached value, or an empty one; a hit moves to the most recent end. For
  // maps whose values are found by a key other than the one they are stored under (a range
  // found by an offset inside it), which then load and Insert by hand.
  CountedHandle<Value> FindAndTouch(const Key& key) {
    Entry* entry = tree_.Find(key);
    if (entry == nullptr) return CountedHandle<Value>();
    TouchEntry(*entry);
    return HandleOn(*entry);
  }

  // The cached value for `key`; on a miss, `load()` makes it (returning a CacheLoad<Value>)
  // and it is admitted with the clock ticks the load took. An empty loaded handle caches
  // nothing and is returned as it is. Errors of the load or of the entry's allocation reach
  // the caller with nothing admitted.
  template <class Loader>
  CountedHandle<Value> FindOrLoad(const Key& key, Loader&& load) {
    if (Entry* hit = tree_.Find(key)) {
      TouchEntry(*hit);
      return HandleOn(*hit);
    }
    platform::Clock& clock = Context().Clock();
    const uint64_t started = clock.Now();
    CacheLoad<Value> loaded = std::forward<Loader>(load)();
    const uint64_t load_time = clock.Now() - started;
    if (!loaded.value) return std::move(loaded.value);
    Entry* fresh = NewAccounted<Entry>(Context(), Context(), key);
    // The load may have let other tasks run, and one of them may have cached the same key
    // meanwhile. The entry already cached wins; this load is dropped without having been
    // admitted, so the registry's totals and order stay as they are.
    if (Entry* existing = tree_.Find(key)) {
      DeleteAccounted(Context(), fresh);
      TouchEntry(*existing);
      return HandleOn(*existing);
    }
    Fill(*fresh, *loaded.value, loaded.byte_cost, load_time);
    tree_.InsertOrReplace(fresh, key);
    AdmitEntry(*fresh);
    return std::move(loaded.value);
  }

  // Caches `value` under `key`, replacing (and releasing) any value cached there.
  void Insert(const Key& key, const CountedHandle<Value>& value, uint64_t byte_cost,
              uint64_t load_time = 0) {
    if (!value) return;
    Entry* fresh = NewAccounted<Entry>(Context(), Context(), key);
    Fill(*fresh, *value, byte_cost, load_time);
    Entry* old = tree_.Find(key);
    if (old != nullptr) {
      WithdrawEntry(*old);
      tree_.ReplaceNode(old, fresh);
    } else {
      tree_.InsertOrReplace(fresh, key);
    }
    AdmitEntry(*fresh);
    // Released last, when the map and the registry are consistent again.
    if (old != nullptr) RetireEntry{&Context()}(old);
  }

  // Drops the entry for `key`; false when there is none.
  bool Remove(const Key& key) {
    Entry* entry = tree_.Find(key);
    if (entry == nullptr) return false;
    WithdrawEntry(*entry);
    tree_.SpliceOut(entry);
    RetireEntry{&Context()}(entry);
    return true;
  }

  // Drops every entry. All of them leave the registry before the first value is released.
  void Clear() {
    for (Entry* entry = tree_.First(); entry != nullptr; entry = tree_.Next(entry)) {
      WithdrawEntry(*entry);
    }
    tree_.Clear();
  }

  // The entry of `key`, or null: for values that charge their own growth to it
  // (ChargeCacheEntryCost). It lives until the entry is evicted, removed or replaced.
  CacheEntry* FindEntry(const Key& key) const { return tree_.Find(key); }

  // For values that grow after admission: adds `time` to the entry's load time and makes
  // `new_cost` its byte cost. False when the key is not cached.
  bool ChargeCacheEntryCost(const Key& key, uint64_t time, uint64_t new_cost) {
    Entry* entry = tree_.Find(key);
    if (entry == nullptr) return false;
    ChargeEntry(*entry, time, new_cost);
    return true;
  }

  // Calls fn(key, value) for every entry in key order. `fn` must not change the map.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (Entry* entry = tree_.First(); entry != nullptr; entry = tree_.Next(entry)) {
      fn(CacheKeyStorage<Key>::View(entry->key), ValueOf(*entry));
    }
  }

 protected:
  // The default rule: only the map still references the value.
  virtual bool IsValuePurgeable(const Value& value) const { return value.ReferenceCount() == 1; }
  virtual float ValueScore(const Value& /*value*/, uint64_t load_time, uint64_t byte_cost,
                           uint32_t age) const {
    return DefaultEvictionScore(load_time, byte_cost, age);
  }

 private:
  struct Entry : CacheEntry {
    Entry(EngineContext& ctx, const Key& k) : key(CacheKeyStorage<Key>::Store(ctx, k)) {}
    typename CacheKeyStorage<Key>::Stored key;
  };
  struct EntryOrder {
    int operator()(const Key& key, const Entry& entry) const {
      return KeyOrder<Key>()(key, CacheKeyStorage<Key>::View(entry.key));
    }
  };
  // Frees an entry that is out of the tree and off the list, then drops its reference.
  struct RetireEntry {
    EngineContext* ctx;
    void operator()(Entry* entry) const {
      CountedObject* value = entry->value;
      DeleteAccounted(*ctx, entry);
      DropReference(*ctx, value);
    }
  };

  static Value& ValueOf(const CacheEntry& entry) { return static_cast<Value&>(*entry.value); }
  CountedHandle<Value> HandleOn(const CacheEntry& entry) const {
    return CountedHandle<Value>(Context(), &ValueOf(entry));
  }
  void Fill(Entry& entry, Value& value, uint64_t byte_cost, uint64_t load_time) {
    AddReference(value);
    entry.value = &value;
    entry.byte_cost = byte_cost;
    entry.load_time = load_time;
    entry.map = this;
  }

  bool IsPurgeable(const CacheEntry& entry) const final {
    return IsValuePurgeable(ValueOf(entry));
  }
  float Score(const CacheEntry& entry, uint32_t age) const final {
    return ValueScore(ValueOf(entry), entry.load_time, entry.byte_cost, age);
  }
  OrderedTreeCore& Entries() final { return tree_.Core(); }
  void DestroyEntry(CacheEntry* entry) final {
    DeleteAccounted(Context(), static_cast<Entry*>(entry));
  }

  OrderedTree<Entry, EntryOrder, RetireEntry> tree_;
};

}  // namespace scryva
