#include "runtime/memory_accountant.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/test_heap.h"
#include "runtime/cache_purger.h"

namespace scryva {
namespace {

struct PurgeRequest {
  uint64_t bytes;
  bool rerank;
  friend bool operator==(const PurgeRequest&, const PurgeRequest&) = default;
};

class RecordingPurger final : public CachePurger {
 public:
  uint64_t CacheEntryCount() const override { return entries; }
  uint64_t CachedBytes() const override { return cached; }
  void PurgeCachesBy(uint64_t bytes, bool rerank) override {
    requests.push_back({bytes, rerank});
    if (on_purge) on_purge();
  }

  uint64_t entries = 0;
  // Unless a test says otherwise the caches hold more than is in use, so that every budget
  // purge could help.
  uint64_t cached = UINT64_MAX / 4;
  std::vector<PurgeRequest> requests;
  std::function<void()> on_purge;
};

class MemoryAccountantTest : public ::testing::Test {
 protected:
  MemoryAccountantTest() { accountant.AttachCaches(&purger); }

  platform::TestHeap heap;
  RecordingPurger purger;
  MemoryAccountant accountant{heap};
};

TEST_F(MemoryAccountantTest, CountsHeapSizesAndKeepsThePeak) {
  void* a = accountant.Allocate(100);
  void* b = accountant.Allocate(50);
  EXPECT_EQ(accountant.BytesInUse(), 150u);
  accountant.Free(a);
  EXPECT_EQ(accountant.BytesInUse(), 50u);
  EXPECT_EQ(accountant.Peak(), 150u);
  accountant.Free(b);
  accountant.Free(nullptr);
  EXPECT_EQ(accountant.BytesInUse(), 0u);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST_F(MemoryAccountantTest, RequestPastTheHardLimitFailsWithoutCallingTheHeap) {
  MemoryLimits limits;
  limits.hard_limit = 1000;
  accountant.SetLimits(limits);
  void* used = accountant.Allocate(990);
  ASSERT_NE(used, nullptr);
  const int64_t calls = heap.CallCount();
  EXPECT_EQ(accountant.Allocate(20), nullptr);
  EXPECT_EQ(heap.CallCount(), calls);
  EXPECT_EQ(accountant.BytesInUse(), 990u);

  // Above the counted-block maximum the hard limit does not apply, and nothing is counted.
  void* big = accountant.Allocate(limits.counted_block_maximum + 1);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(heap.CallCount(), calls + 1);
  EXPECT_EQ(accountant.BytesInUse(), 990u);
  accountant.Free(big);
  EXPECT_EQ(accountant.BytesInUse(), 990u);
  accountant.Free(used);
}

TEST_F(MemoryAccountantTest, AlwaysFailingHeapPurgesWithGrowingRequests) {
  MemoryLimits limits;
  limits.minimum_purge = 1000;
  accountant.SetLimits(limits);
  heap.FailAlways(true);
  const uint64_t n = 300;
  EXPECT_EQ(accountant.Allocate(n), nullptr);
  // Step 1 did not purge (far below budget), so the first retry re-ranks and the later ones,
  // following purges that ran, do not. max(2n, minimum), max(4n, minimum), ...
  std::vector<PurgeRequest> expected;
  uint64_t d = n;
  for (int i = 0; i < MemoryAccountant::kAllocationRetries; ++i) {
    d *= 2;
    expected.push_back({std::max<uint64_t>(d, 1000), i == 0});
  }
  EXPECT_EQ(purger.requests, expected);
  EXPECT_EQ(heap.CallCount(), 1 + MemoryAccountant::kAllocationRetries);
  EXPECT_EQ(accountant.BytesInUse(), 0u);
  EXPECT_EQ(accountant.Peak(), 0u);
}

TEST_F(MemoryAccountantTest, RetryStopsAtTheFirstSuccess) {
  heap.FailNext(2);
  void* block = accountant.Allocate(64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(purger.requests.size(), 2u);
  EXPECT_EQ(accountant.BytesInUse(), 64u);
  accountant.Free(block);
}

TEST_F(MemoryAccountantTest, ZeroByteRequestIsNotRetried) {
  heap.FailAlways(true);
  EXPECT_EQ(accountant.Allocate(0), nullptr);
  EXPECT_EQ(heap.CallCount(), 1);
  EXPECT_TRUE(purger.requests.empty());
}

TEST_F(MemoryAccountantTest, BudgetTestChargesEightBytesPerCacheEntry) {
  MemoryLimits limits;
  limits.cache_budget = 1000;
  limits.minimum_purge = 10;
  accountant.SetLimits(limits);
  purger.entries = 10;  // 80 bytes of headroom
  void* a = accountant.Allocate(920);
  EXPECT_TRUE(purger.requests.empty());  // 920 + 80 is within budget
  void* b = accountant.Allocate(1);       // 920 + 1 + 80 passes it
  EXPECT_EQ(purger.requests, (std::vector<PurgeRequest>{{81, true}}));
  accountant.Free(a);
  accountant.Free(b);
}

TEST_F(MemoryAccountantTest, MemoryOutsideTheCachesOverTheBudgetLeavesAWorkingSet) {
  MemoryLimits limits;
  limits.cache_budget = 1000;
  limits.minimum_purge = 100;
  accountant.SetLimits(limits);
  purger.cached = 150;
  std::vector<void*> blocks{accountant.Allocate(1500)};  // 1350 bytes are not cache
  // Each further allocation passes the budget, and none can come under it by a purge: the
  // cache of 150 bytes (within twice the minimum purge) stays for the next steps to use.
  for (int i = 0; i < 100; ++i) blocks.push_back(accountant.Allocate(16));
  EXPECT_TRUE(purger.requests.empty());

  // Grown past twice the minimum purge, the caches are cut back to it, once.
  purger.cached = 250;
  purger.on_purge = [&] { purger.cached = 100; };
  blocks.push_back(accountant.Allocate(16));
  blocks.push_back(accountant.Allocate(16));
  EXPECT_EQ(purger.requests, (std::vector<PurgeRequest>{{150, true}}));

  // A request that would pass the hard limit purges as any budget purge does, so that the
  // working set never makes a request fail.
  limits.hard_limit = accountant.BytesInUse() + 100;
  accountant.SetLimits(limits);
  purger.requests.clear();
  purger.on_purge = nullptr;
  EXPECT_EQ(accountant.Allocate(200), nullptr);
  EXPECT_EQ(purger.requests, (std::vector<PurgeRequest>{{200, true}}));
  for (void* block : blocks) accountant.Free(block);
}

TEST_F(MemoryAccountantTest, PurgeAfterABudgetPurgeDoesNotRerank) {
  MemoryLimits limits;
  limits.cache_budget = 0;
  limits.minimum_purge = 0;
  accountant.SetLimits(limits);
  heap.FailNext(1);
  void* block = accountant.Allocate(10);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(purger.requests, (std::vector<PurgeRequest>{{10, true}, {20, false}}));
  accountant.Free(block);
}

TEST_F(MemoryAccountantTest, APurgeNeverStartsAnother) {
  MemoryLimits limits;
  limits.cache_budget = 0;
  accountant.SetLimits(limits);
  int nested_results = 0;
  purger.on_purge = [&] {
    EXPECT_TRUE(accountant.IsPurging());
    // An eviction that allocates must not purge again.
    void* block = accountant.Allocate(8);
    nested_results += block != nullptr;
    accountant.Free(block);
  };
  void* block = accountant.Allocate(8);
  EXPECT_EQ(purger.requests.size(), 1u);
  EXPECT_EQ(nested_results, 1);
  EXPECT_FALSE(accountant.IsPurging());
  accountant.Free(block);
}

TEST_F(MemoryAccountantTest, PurgingFlagIsRestoredWhenThePurgeThrows) {
  MemoryLimits limits;
  limits.cache_budget = 0;
  accountant.SetLimits(limits);
  purger.on_purge = [] { throw std::runtime_error("cancelled"); };
  EXPECT_THROW(accountant.Allocate(8), std::runtime_error);
  EXPECT_FALSE(accountant.IsPurging());
}

TEST_F(MemoryAccountantTest, WithoutCachesAttachedNothingIsPurged) {
  MemoryAccountant plain(heap);
  MemoryLimits limits;
  limits.cache_budget = 0;
  plain.SetLimits(limits);
  void* block = plain.Allocate(8);
  EXPECT_NE(block, nullptr);
  EXPECT_TRUE(purger.requests.empty());
  plain.Free(block);
}

TEST_F(MemoryAccountantTest, BlockAboveTheMaximumIsNeverCounted) {
  MemoryLimits limits;
  limits.counted_block_maximum = 100;
  accountant.SetLimits(limits);
  void* block = accountant.Allocate(101);
  EXPECT_EQ(accountant.BytesInUse(), 0u);
  accountant.Free(block);
  EXPECT_EQ(accountant.BytesInUse(), 0u);
}

TEST_F(MemoryAccountantTest, RaisingTheMaximumNeverDrivesTheCountBelowZero) {
  // Allocated uncounted under the default maximum, freed after the maximum was raised.
  void* block = accountant.Allocate(600'000);
  EXPECT_EQ(accountant.BytesInUse(), 0u);
  accountant.SetLimits(LimitsForHostBudget(10'000'000));
  accountant.Free(block);
  EXPECT_EQ(accountant.BytesInUse(), 0u);
}

TEST(MemoryLimitsTest, HostBudgetTable) {
  struct Case {
    uint64_t budget;
    uint64_t cache_budget, hard_limit, counted_block_maximum, minimum_purge;
  };
  const Case cases[] = {
      {0, 9'000'000, 0xFFFFFFFF, 500'000, 2'000'000},
      {0xFFFFFFFF, 9'000'000, 0xFFFFFFFF, 500'000, 2'000'000},
      {10'000'000, 9'000'000, 10'000'000, 0xFFFFFFFF, 2'000'000},
      // 4e9 x 9 needs more than 32 bits.
      {4'000'000'000, 3'600'000'000, 4'000'000'000, 0xFFFFFFFF, 800'000'000},
  };
  for (const Case& c : cases) {
    const MemoryLimits limits = LimitsForHostBudget(c.budget);
    EXPECT_EQ(limits.cache_budget, c.cache_budget) << c.budget;
    EXPECT_EQ(limits.hard_limit, c.hard_limit) << c.budget;
    EXPECT_EQ(limits.counted_block_maximum, c.counted_block_maximum) << c.budget;
    EXPECT_EQ(limits.minimum_purge, c.minimum_purge) << c.budget;
  }
}

}  // namespace
}  // namespace scryva
