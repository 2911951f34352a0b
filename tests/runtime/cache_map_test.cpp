#include "runtime/cache_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/cache_registry.h"
#include "runtime/named_object_cache.h"
#include "tests/support/counted_blob.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::CountedBlob;
using BlobCache = CacheMap<int64_t, CountedBlob>;

class CacheMapTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  CacheRegistry& registry() { return ctx().Caches(); }

  // A loader that takes `ticks` of the manual clock and makes a blob of `bytes` bytes.
  auto Loader(size_t bytes, uint64_t ticks, int tag = 0) {
    return [this, bytes, ticks, tag] {
      ++loads;
      engine.clock.Advance(ticks);
      CountedHandle<CountedBlob> blob = MakeCounted<CountedBlob>(ctx(), ctx(), bytes, &deletions, tag);
      const uint64_t cost = blob->ByteCost();
      return CacheLoad<CountedBlob>{std::move(blob), cost};
    };
  }
  CountedHandle<CountedBlob> Load(BlobCache& map, int64_t key, size_t bytes = 100,
                                  uint64_t ticks = 0) {
    CountedHandle<CountedBlob> handle;
    EXPECT_NO_ENGINE_ERROR(ctx(), handle = map.FindOrLoad(key, Loader(bytes, ticks)));
    return handle;
  }
  // The tags of the cached values, least recently used first.
  std::vector<int> RecencyTags() {
    std::vector<int> tags;
    registry().ForEachByRecency([&](const CacheEntry& entry) {
      tags.push_back(static_cast<const CountedBlob*>(entry.value)->Tag());
    });
    return tags;
  }

  testing::TestEngine engine;
  int loads = 0;
  int deletions = 0;
};

TEST_F(CacheMapTest, MissLoadsTimesAndAdmitsTheValue) {
  BlobCache map(ctx());
  CountedHandle<CountedBlob> value;
  EXPECT_NO_ENGINE_ERROR(ctx(), value = map.FindOrLoad(7, Loader(100, 500)));
  ASSERT_TRUE(value);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(value->ReferenceCount(), 2);  // the map's and ours
  EXPECT_EQ(map.Count(), 1u);
  EXPECT_EQ(registry().CacheEntryCount(), 1u);
  EXPECT_EQ(registry().CachedBytes(), value->ByteCost());
  EXPECT_EQ(registry().PeakCachedBytes(), value->ByteCost());
  EXPECT_EQ(registry().UseClock(), 1u);
  registry().ForEachByRecency([&](const CacheEntry& entry) {
    EXPECT_EQ(entry.load_time, 500u);
    EXPECT_EQ(entry.byte_cost, value->ByteCost());
    EXPECT_EQ(entry.use_stamp, 1u);
    EXPECT_EQ(entry.value, value.Get());
  });

  // A hit makes nothing and admits nothing.
  CountedHandle<CountedBlob> again;
  EXPECT_NO_ENGINE_ERROR(ctx(), again = map.FindOrLoad(7, Loader(100, 500)));
  EXPECT_EQ(again.Get(), value.Get());
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(registry().CacheEntryCount(), 1u);
  EXPECT_EQ(registry().UseClock(), 1u);
}

TEST_F(CacheMapTest, FindOrLoadHitMovesToTheRecentEndAndLookupDoesNot) {
  BlobCache map(ctx());
  for (int key = 1; key <= 3; ++key) {
    EXPECT_NO_ENGINE_ERROR(ctx(), map.FindOrLoad(key, Loader(10, 0, key)));
  }
  EXPECT_EQ(RecencyTags(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(map.Lookup(1)->Tag(), 1);
  EXPECT_FALSE(map.Lookup(4));
  EXPECT_EQ(RecencyTags(), (std::vector<int>{1, 2, 3}));
  EXPECT_NO_ENGINE_ERROR(ctx(), map.FindOrLoad(1, Loader(10, 0, 99)));
  EXPECT_EQ(RecencyTags(), (std::vector<int>{2, 3, 1}));
  // The hit keeps its admission stamp.
  registry().ForEachByRecency([](const CacheEntry& entry) {
    if (static_cast<const CountedBlob*>(entry.value)->Tag() == 1) {
      EXPECT_EQ(entry.use_stamp, 1u);
    }
  });
}

// While the loading task was away, another task cached the same key. The entry already cached
// wins and this load leaves no trace: bytes, count, order and stamps are as the other task
// left them, and the duplicate value is released.
TEST_F(CacheMapTest, DuplicateLoadRaceLeavesTheRegistryUnchanged) {
  BlobCache map(ctx());
  constexpr int kRaces = 20;
  for (int key = 0; key < kRaces; ++key) {
    CountedBlob* winner = nullptr;
    uint64_t bytes_after_winner = 0;
    uint64_t clock_after_winner = 0;
    auto racing_loader = [&] {
      // The other task's load of the same key, finishing first.
      CountedHandle<CountedBlob> other;
      EXPECT_NO_ENGINE_ERROR(ctx(), other = map.FindOrLoad(key, Loader(50, 3, 1000 + key)));
      winner = other.Get();
      bytes_after_winner = registry().CachedBytes();
      clock_after_winner = registry().UseClock();
      return Loader(70, 5, 2000 + key)();
    };
    const int deletions_before = deletions;
    CountedHandle<CountedBlob> result;
    EXPECT_NO_ENGINE_ERROR(ctx(), result = map.FindOrLoad(key, racing_loader));
    EXPECT_EQ(result.Get(), winner);
    EXPECT_EQ(deletions, deletions_before + 1);  // the loser's value
    EXPECT_EQ(registry().CachedBytes(), bytes_after_winner);
    EXPECT_EQ(registry().UseClock(), clock_after_winner);
    EXPECT_EQ(registry().CacheEntryCount(), map.Count());
    EXPECT_EQ(result->ReferenceCount(), 2);
  }
  EXPECT_EQ(map.Count(), static_cast<size_t>(kRaces));
  EXPECT_EQ(RecencyTags().size(), static_cast<size_t>(kRaces));
  // With the count exact, a purge still re-ranks and empties what nothing references.
  EXPECT_NO_ENGINE_ERROR(ctx(), registry().PurgeCaches(0, /*rerank=*/true));
  EXPECT_EQ(map.Count(), 0u);
  EXPECT_EQ(registry().CacheEntryCount(), 0u);
  EXPECT_EQ(registry().CachedBytes(), 0u);
}

TEST_F(CacheMapTest, FailedLoadOrEntryAllocationAdmitsNothing) {
  BlobCache map(ctx());
  auto failing_loader = [&]() -> CacheLoad<CountedBlob> {
    CountedHandle<CountedBlob> half_made = MakeCounted<CountedBlob>(ctx(), ctx(), 10, &deletions);
    ThrowRuntimeError(ctx(), kMalformed);
  };
  EXPECT_RUNTIME_ERROR(ctx(), map.FindOrLoad(1, failing_loader), kMalformed);
  EXPECT_EQ(deletions, 1);

  // The value is made, then the entry's memory cannot be had.
  auto loader_then_no_memory = [&] {
    CacheLoad<CountedBlob> loaded = Loader(10, 0)();
    engine.heap.FailAlways(true);
    return loaded;
  };
  EXPECT_RUNTIME_ERROR(ctx(), map.FindOrLoad(2, loader_then_no_memory), kOutOfMemory);
  engine.heap.FailAlways(false);
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(map.Count(), 0u);
  EXPECT_EQ(registry().CacheEntryCount(), 0u);
  EXPECT_EQ(registry().CachedBytes(), 0u);
  EXPECT_EQ(registry().UseClock(), 0u);

  // An empty value is handed back and not cached.
  CountedHandle<CountedBlob> empty;
  EXPECT_NO_ENGINE_ERROR(ctx(), empty = map.FindOrLoad(3, [] { return CacheLoad<CountedBlob>{}; }));
  EXPECT_FALSE(empty);
  EXPECT_EQ(map.Count(), 0u);
}

TEST_F(CacheMapTest, InsertReplacesRemoveDropsAndChargeAdjustsTheTotals) {
  BlobCache map(ctx());
  CountedHandle<CountedBlob> first;
  CountedHandle<CountedBlob> second;
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    first = MakeCounted<CountedBlob>(ctx(), ctx(), 10, &deletions, 1);
    second = MakeCounted<CountedBlob>(ctx(), ctx(), 10, &deletions, 2);
    map.Insert(5, first, 300);
  });
  first.Release();  // only the map holds it now
  EXPECT_NO_ENGINE_ERROR(ctx(), map.Insert(5, second, 200));
  EXPECT_EQ(deletions, 1);  // the replaced value
  EXPECT_EQ(map.Count(), 1u);
  EXPECT_EQ(registry().CacheEntryCount(), 1u);
  EXPECT_EQ(registry().CachedBytes(), 200u);
  EXPECT_EQ(map.Lookup(5)->Tag(), 2);

  EXPECT_TRUE(map.ChargeCacheEntryCost(5, 40, 900));
  EXPECT_EQ(registry().CachedBytes(), 900u);
  EXPECT_EQ(registry().PeakCachedBytes(), 900u);
  EXPECT_FALSE(map.ChargeCacheEntryCost(6, 40, 900));
  registry().ForEachByRecency([](const CacheEntry& entry) { EXPECT_EQ(entry.load_time, 40u); });

  EXPECT_FALSE(map.Remove(6));
  EXPECT_TRUE(map.Remove(5));
  EXPECT_EQ(map.Count(), 0u);
  EXPECT_EQ(registry().CachedBytes(), 0u);
  EXPECT_EQ(registry().CacheEntryCount(), 0u);
  EXPECT_EQ(deletions, 1);  // we still hold the second value
  EXPECT_EQ(second->ReferenceCount(), 1);
}

TEST_F(CacheMapTest, DestroyingAMapWithdrawsItsEntriesAndReleasesItsValues) {
  const size_t maps_before = registry().MapCount();
  BlobCache other(ctx());
  EXPECT_NO_ENGINE_ERROR(ctx(), other.FindOrLoad(1, Loader(10, 0)));
  const uint64_t other_bytes = registry().CachedBytes();
  {
    BlobCache map(ctx());
    EXPECT_EQ(registry().MapCount(), maps_before + 2);
    for (int key = 0; key < 10; ++key) EXPECT_NO_ENGINE_ERROR(ctx(), map.FindOrLoad(key, Loader(10, 0)));
    EXPECT_EQ(registry().CacheEntryCount(), 11u);
  }
  EXPECT_EQ(deletions, 10);
  EXPECT_EQ(registry().MapCount(), maps_before + 1);
  EXPECT_EQ(registry().CacheEntryCount(), 1u);
  EXPECT_EQ(registry().CachedBytes(), other_bytes);
  EXPECT_EQ(RecencyTags().size(), 1u);
}

TEST_F(CacheMapTest, NamedCacheKeepsItsOwnCopyOfTheName) {
  NamedObjectCache& fonts = ctx().FontCache();
  std::string name = "Helvetica-Bold";
  CountedHandle<CountedObject> font;
  EXPECT_NO_ENGINE_ERROR(ctx(), font = fonts.FindOrLoad(name, [&] {
    return CacheLoad<CountedObject>{MakeCounted<CountedBlob>(ctx(), ctx(), 16, &deletions, 7), 64};
  }));
  name = "Overwritten-Name";  // the caller's buffer changes; the cached key must not
  EXPECT_FALSE(fonts.Lookup("Overwritten-Name"));
  CountedHandle<CountedObject> found = fonts.Lookup("Helvetica-Bold");
  EXPECT_EQ(found.Get(), font.Get());
  EXPECT_FALSE(fonts.Lookup("Helvetica"));
  std::vector<std::string> names;
  fonts.ForEach([&](std::string_view key, CountedObject&) { names.emplace_back(key); });
  EXPECT_EQ(names, std::vector<std::string>{"Helvetica-Bold"});
  EXPECT_TRUE(fonts.Remove("Helvetica-Bold"));
}

}  // namespace
}  // namespace scryva
