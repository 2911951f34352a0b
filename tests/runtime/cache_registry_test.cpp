#include "runtime/cache_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "runtime/cache_map.h"
#include "tests/support/counted_blob.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::CountedBlob;
using BlobCache = CacheMap<int64_t, CountedBlob>;

// A map whose score function does what the test asks of it.
class ScriptedScoreCache final : public CacheMap<int32_t, CountedBlob> {
 public:
  using CacheMap::CacheMap;
  std::function<void()> on_score;

 protected:
  float ValueScore(const CountedBlob& value, uint64_t load_time, uint64_t cost,
                   uint32_t age) const override {
    if (on_score) on_score();
    return CacheMap::ValueScore(value, load_time, cost, age);
  }
};

// A value that runs a callback from its destructor.
class CallbackBlob final : public CountedObject {
 public:
  explicit CallbackBlob(std::function<void()> on_destroy) : on_destroy_(std::move(on_destroy)) {}
  ~CallbackBlob() override { on_destroy_(); }

 private:
  std::function<void()> on_destroy_;
};

class CacheRegistryTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  CacheRegistry& registry() { return ctx().Caches(); }

  // Loads `key` with a blob tagged `key` whose load took `ticks`; every blob costs kCost.
  template <class Map>
  void Load(Map& map, int key, uint64_t ticks) {
    EXPECT_NO_ENGINE_ERROR(ctx(), map.FindOrLoad(key, [&] {
      engine.clock.Advance(ticks);
      return CacheLoad<CountedBlob>{MakeCounted<CountedBlob>(ctx(), ctx(), 8, &deletions, key),
                                    kCost};
    }));
  }
  std::vector<int> RecencyTags() {
    std::vector<int> tags;
    registry().ForEachByRecency([&](const CacheEntry& entry) {
      tags.push_back(static_cast<const CountedBlob*>(entry.value)->Tag());
    });
    return tags;
  }
  uint64_t Purge(uint64_t target, bool rerank) {
    uint64_t left = 0;
    EXPECT_NO_ENGINE_ERROR(ctx(), left = registry().PurgeCaches(target, rerank));
    return left;
  }

  static constexpr uint64_t kCost = 1000;
  testing::TestEngine engine;
  int deletions = 0;
};

TEST_F(CacheRegistryTest, TargetAtOrAboveTheCachedBytesEvictsNothing) {
  BlobCache map(ctx());
  for (int key = 0; key < 3; ++key) Load(map, key, 10);
  EXPECT_EQ(Purge(3 * kCost, true), 3 * kCost);
  EXPECT_EQ(Purge(10 * kCost, false), 3 * kCost);
  EXPECT_EQ(map.Count(), 3u);
  EXPECT_EQ(deletions, 0);
}

TEST_F(CacheRegistryTest, PurgeStartedDuringAPurgeReturnsAtOnce) {
  // What the callback reads is declared before the map, so that it outlives the values that
  // the map's destructor frees.
  std::vector<uint64_t> nested_results;
  bool armed = true;
  auto nested_purge = [&] {
    if (!armed) return;
    EXPECT_TRUE(registry().IsPurging());
    nested_results.push_back(registry().PurgeCaches(0, true));
  };
  CacheMap<int32_t, CallbackBlob> map(ctx());
  for (int key = 0; key < 3; ++key) {
    EXPECT_NO_ENGINE_ERROR(ctx(), map.Insert(key, MakeCounted<CallbackBlob>(ctx(), nested_purge), kCost));
  }
  // Evicting the first value runs a nested purge, which must leave the other two alone; the
  // outer purge then goes on to its own target.
  EXPECT_EQ(Purge(kCost, false), kCost);
  ASSERT_EQ(nested_results.size(), 2u);
  EXPECT_EQ(nested_results[0], 2 * kCost);
  EXPECT_EQ(nested_results[1], kCost);
  EXPECT_FALSE(registry().IsPurging());
  EXPECT_EQ(map.Count(), 1u);
  armed = false;
}

TEST_F(CacheRegistryTest, ReRankingEvictsTheLowerScoreFirstAcrossMaps) {
  BlobCache offsets(ctx());
  CacheMap<int32_t, CountedBlob> numbers(ctx());
  // Equal costs: the score follows the load time. Key 2 is the cheapest to reload.
  Load(offsets, 1, 9'000);
  Load(numbers, 2, 100);
  Load(offsets, 3, 50'000);
  Load(numbers, 4, 20'000);
  // Using key 2 makes it the most recent: plain recency order would evict it last.
  Load(numbers, 2, 0);
  EXPECT_EQ(RecencyTags(), (std::vector<int>{1, 3, 4, 2}));

  EXPECT_EQ(Purge(3 * kCost, /*rerank=*/true), 3 * kCost);
  EXPECT_FALSE(numbers.Lookup(2));
  // The re-ranked list runs from the lowest score to the highest.
  EXPECT_EQ(RecencyTags(), (std::vector<int>{1, 4, 3}));
  EXPECT_EQ(Purge(2 * kCost, /*rerank=*/false), 2 * kCost);
  EXPECT_FALSE(offsets.Lookup(1));
}

TEST_F(CacheRegistryTest, WithoutReRankingTheLeastRecentlyUsedGoesFirst) {
  BlobCache map(ctx());
  Load(map, 1, 50'000);
  Load(map, 2, 100);
  EXPECT_EQ(Purge(kCost, /*rerank=*/false), kCost);
  EXPECT_FALSE(map.Lookup(1));
  EXPECT_TRUE(map.Lookup(2));
}

// Re-ranking is bounded to the entry limit; above it the purge keeps recency order.
TEST_F(CacheRegistryTest, ReRankingStopsAboveTheEntryLimit) {
  for (const uint64_t entries : {CacheRegistry::kEntryLimit, CacheRegistry::kEntryLimit + 1}) {
    SCOPED_TRACE(entries);
    BlobCache map(ctx());
    // The least recent entry is the most valuable; the most recent the least.
    Load(map, 0, 1'000'000);
    for (uint64_t key = 1; key + 1 < entries; ++key) Load(map, static_cast<int>(key), 1000);
    Load(map, static_cast<int>(entries - 1), 1);
    ASSERT_EQ(registry().CacheEntryCount(), entries);
    Purge(registry().CachedBytes() - kCost, /*rerank=*/true);
    const bool reranked = entries <= CacheRegistry::kEntryLimit;
    EXPECT_EQ(static_cast<bool>(map.Lookup(0)), reranked);
    EXPECT_EQ(static_cast<bool>(map.Lookup(static_cast<int>(entries - 1))), !reranked);
  }
}

TEST_F(CacheRegistryTest, ReferencedEntriesSurviveAndThoseBehindThemAreEvicted) {
  BlobCache map(ctx());
  for (int key = 0; key < 5; ++key) Load(map, key, 10);
  CountedHandle<CountedBlob> held = map.Lookup(0);  // the least recent
  CountedHandle<CountedBlob> also_held = map.Lookup(3);
  EXPECT_EQ(Purge(0, /*rerank=*/false), 2 * kCost);
  EXPECT_EQ(RecencyTags(), (std::vector<int>{0, 3}));
  EXPECT_EQ(deletions, 3);
  held.Release();
  EXPECT_EQ(Purge(0, /*rerank=*/true), kCost);
  EXPECT_EQ(RecencyTags(), (std::vector<int>{3}));
}

// A purge runs when memory is short, so re-ranking must not need any.
TEST_F(CacheRegistryTest, ReRankingWorksWithoutMemory) {
  BlobCache map(ctx());
  Load(map, 1, 50'000);
  Load(map, 2, 1);
  engine.heap.FailAlways(true);
  EXPECT_EQ(Purge(kCost, /*rerank=*/true), kCost);
  engine.heap.FailAlways(false);
  EXPECT_TRUE(map.Lookup(1));
  EXPECT_FALSE(map.Lookup(2));  // the lower score, although more recent
}

// After a re-ranking the list runs by ascending score, entries of equal score in the order
// of their last use, whatever the number of entries.
TEST_F(CacheRegistryTest, ReRankingSortsByScoreAndKeepsRecencyAmongEqualScores) {
  std::mt19937 random(7);
  for (const int count : {1, 2, 3, 5, 8, 13, 64, 65, 1000}) {
    SCOPED_TRACE(count);
    BlobCache map(ctx());
    // A load time of 0 scores 0 whatever the age: about a quarter of the entries tie.
    for (int key = 0; key < count; ++key) Load(map, key, (random() % 4) * 1000);
    std::vector<int> recency = RecencyTags();
    Purge(registry().CachedBytes(), /*rerank=*/true);  // reorders, evicts nothing
    std::vector<std::pair<float, int>> ranked;
    std::vector<int> position(count);
    for (int i = 0; i < count; ++i) position[recency[i]] = i;
    registry().ForEachByRecency([&](const CacheEntry& entry) {
      ranked.emplace_back(entry.rank_score, static_cast<const CountedBlob*>(entry.value)->Tag());
    });
    ASSERT_EQ(ranked.size(), static_cast<size_t>(count));
    for (size_t i = 1; i < ranked.size(); ++i) {
      ASSERT_LE(ranked[i - 1].first, ranked[i].first) << "at " << i;
      if (ranked[i - 1].first == ranked[i].first) {
        ASSERT_LT(position[ranked[i - 1].second], position[ranked[i].second]) << "at " << i;
      }
    }
  }
}

TEST_F(CacheRegistryTest, CancellationWhileReRankingPassesOnAndOtherErrorsDoNot) {
  ScriptedScoreCache map(ctx());
  Load(map, 1, 10);
  Load(map, 2, 10);
  map.on_score = [&] { ThrowRuntimeError(ctx(), kCancelled); };
  EXPECT_RUNTIME_ERROR(ctx(), registry().PurgeCaches(0, true), kCancelled);
  EXPECT_FALSE(registry().IsPurging());
  EXPECT_EQ(map.Count(), 2u);  // the pass ended before evicting

  map.on_score = [&] { ThrowRuntimeError(ctx(), kMalformed); };
  EXPECT_EQ(Purge(0, true), 0u);
  EXPECT_EQ(map.Count(), 0u);

  // Through the accountant's purge the cancellation reaches the allocating caller.
  Load(map, 3, 10);
  map.on_score = [&] { ThrowRuntimeError(ctx(), kCancelled); };
  EXPECT_RUNTIME_ERROR(ctx(), ctx().Accountant().PurgeForRequest(kCost, true), kCancelled);
  EXPECT_FALSE(ctx().Accountant().IsPurging());
  EXPECT_FALSE(registry().IsPurging());
}

TEST_F(CacheRegistryTest, EntriesThatAnEvictionFreesAreEvictedToo) {
  // Evicting the holder drops the last outside reference on the inner value, which the walk
  // skipped as referenced; the walk starts again from the least recent entry and takes it.
  CacheMap<int32_t, CountedBlob> map(ctx());
  CacheMap<int32_t, CallbackBlob> holders(ctx());
  CountedHandle<CountedBlob> inner;
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    inner = MakeCounted<CountedBlob>(ctx(), ctx(), 8, &deletions, 1);
    map.Insert(1, inner, kCost);
  });
  auto keep = std::make_shared<CountedHandle<CountedBlob>>(inner);
  inner.Release();
  EXPECT_NO_ENGINE_ERROR(ctx(),
                         holders.Insert(2, MakeCounted<CallbackBlob>(ctx(), [keep] { keep->Release(); }),
                                        kCost));
  EXPECT_EQ(registry().CacheEntryCount(), 2u);
  EXPECT_NO_ENGINE_ERROR(ctx(), registry().PurgeCachesBy(2 * kCost, false));
  EXPECT_EQ(registry().CachedBytes(), 0u);
  EXPECT_EQ(deletions, 1);
}

// Entries still in use at the least recent end (the dictionaries that live fonts hold) are
// walked past once a walk, not once for every entry evicted behind them.
TEST_F(CacheRegistryTest, APurgeWalksPastHeldEntriesOnceNotOncePerEviction) {
  constexpr int kHeld = 200;
  constexpr int kFree = 200;
  BlobCache map(ctx());
  std::vector<CountedHandle<CountedBlob>> held;
  for (int key = 0; key < kHeld; ++key) {
    Load(map, key, 1);
    held.push_back(map.Lookup(key));
  }
  for (int key = kHeld; key < kHeld + kFree; ++key) Load(map, key, 1);
  const uint64_t checks_before = registry().PurgeChecks();
  EXPECT_EQ(Purge(0, /*rerank=*/false), kHeld * kCost);
  EXPECT_EQ(deletions, kFree);
  // One walk that evicts, one that finds nothing more (it was kHeld times kFree before).
  EXPECT_LE(registry().PurgeChecks() - checks_before, uint64_t{2 * kHeld + kFree});
  held.clear();
  EXPECT_EQ(Purge(0, /*rerank=*/false), 0u);
  EXPECT_EQ(deletions, kHeld + kFree);
}

// A fake cache of 1,000 values under a 100 KB budget, reached through ordinary allocations.
TEST_F(CacheRegistryTest, AllocationsKeepTheCacheWithinItsBudget) {
  constexpr uint64_t kBudget = 100 * 1024;
  constexpr size_t kLargestValue = 2000;
  MemoryLimits limits;
  limits.cache_budget = kBudget;
  limits.minimum_purge = 1;
  ctx().Accountant().SetLimits(limits);
  const uint64_t largest_request = kLargestValue + sizeof(CountedBlob);

  BlobCache map(ctx());
  std::vector<CountedHandle<CountedBlob>> held;
  std::vector<CountedBlob*> held_values;
  std::mt19937 random(99);
  for (int key = 0; key < 1000; ++key) {
    const size_t bytes = 200 + random() % (kLargestValue - 200);
    CountedHandle<CountedBlob> value;
    EXPECT_NO_ENGINE_ERROR(ctx(), value = map.FindOrLoad(key, [&] {
      auto blob = MakeCounted<CountedBlob>(ctx(), ctx(), bytes, &deletions, key);
      const uint64_t cost = blob->ByteCost();
      return CacheLoad<CountedBlob>{std::move(blob), cost};
    }));
    ASSERT_TRUE(value);
    ASSERT_LE(registry().CachedBytes(), kBudget + largest_request) << "after key " << key;
    ASSERT_EQ(registry().CacheEntryCount(), map.Count());
    if (key % 50 == 0) {
      held.push_back(value);
      held_values.push_back(value.Get());
    }
    // Re-use a few earlier keys now and then, as a viewer does.
    if (key % 7 == 0) {
      EXPECT_NO_ENGINE_ERROR(ctx(), map.FindOrLoad(random() % (key + 1), [&] {
        return CacheLoad<CountedBlob>{MakeCounted<CountedBlob>(ctx(), ctx(), 300, &deletions), 300};
      }));
    }
  }
  EXPECT_GT(deletions, 500);  // the budget really forced evictions
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(map.Lookup(static_cast<int64_t>(i * 50)).Get(), held_values[i]) << "key " << i * 50;
  }
  EXPECT_LE(registry().PeakCachedBytes(), kBudget + largest_request);
}

}  // namespace
}  // namespace scryva
