#include "runtime/engine_context.h"

#include <gtest/gtest.h>

#include "runtime/named_object_cache.h"
#include "runtime/task.h"
#include "tests/support/counted_blob.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(EngineContextTest, FreshContextHasOnlyTheMainTaskAndItsBytes) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  EXPECT_TRUE(ctx.Scheduler().IsOnMainTask());
  EXPECT_EQ(&ctx.CurrentTask(), &ctx.Scheduler().MainTaskRecord());
  // The main task and the two context caches.
  EXPECT_EQ(ctx.Accountant().BytesInUse(), sizeof(MainTask) + 2 * sizeof(NamedObjectCache));
  EXPECT_EQ(ctx.Accountant().Peak(), ctx.Accountant().BytesInUse());
  EXPECT_EQ(ctx.Scheduler().WorkBudget(), 1'000'000);
  EXPECT_EQ(ctx.Client(), &engine.client);
  const MemoryLimits& limits = ctx.Accountant().Limits();
  EXPECT_EQ(limits.cache_budget, 5'000'000u);
  EXPECT_EQ(limits.hard_limit, 0xFFFFFFFFu);
  EXPECT_EQ(limits.counted_block_maximum, 500'000u);
  EXPECT_EQ(limits.minimum_purge, 1'000'000u);
}

TEST(EngineContextTest, TearDownReturnsEveryBlock) {
  platform::TestHeap heap;
  platform::ManualClock clock;
  {
    auto ctx = EngineContext::Create(nullptr, platform::Services{&heap, &clock});
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(heap.LiveBlocks(), 3u);
  }
  EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST(EngineContextTest, FreshContextHasItsTwoEmptyCachesAndNothingCached) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  CacheRegistry& caches = ctx.Caches();
  EXPECT_EQ(caches.MapCount(), 2u);
  EXPECT_EQ(caches.CacheEntryCount(), 0u);
  EXPECT_EQ(caches.CachedBytes(), 0u);
  EXPECT_EQ(caches.PeakCachedBytes(), 0u);
  EXPECT_EQ(caches.UseClock(), 0u);
  EXPECT_NE(&ctx.CMapCache(), &ctx.FontCache());
  EXPECT_EQ(ctx.CMapCache().Count(), 0u);
  EXPECT_EQ(ctx.FontCache().Count(), 0u);
}

// Set-up takes the main task's memory, then each context cache's. Without the caches'
// memory the caller gets no context, and nothing is left allocated.
TEST(EngineContextTest, ContextCachesWithoutMemoryMakeCreateFail) {
  for (const int64_t successes : {1, 2}) {
    SCOPED_TRACE(successes);
    platform::TestHeap heap;
    platform::ManualClock clock;
    heap.FailAfter(successes);
    auto ctx = EngineContext::Create(nullptr, platform::Services{&heap, &clock});
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
  }
}

TEST(EngineContextTest, TearDownReleasesWhatTheContextCachesStillHold) {
  platform::TestHeap heap;
  platform::ManualClock clock;
  int deletions = 0;
  {
    auto ctx = EngineContext::Create(nullptr, platform::Services{&heap, &clock});
    ASSERT_NE(ctx, nullptr);
    EngineContext& context = *ctx;
    EXPECT_NO_ENGINE_ERROR(context, {
      context.CMapCache().Insert(
          "UniJIS-UCS2-H", MakeCounted<testing::CountedBlob>(context, context, 64, &deletions), 64);
      context.FontCache().Insert(
          "Courier", MakeCounted<testing::CountedBlob>(context, context, 32, &deletions), 32);
    });
    EXPECT_EQ(context.Caches().CacheEntryCount(), 2u);
    EXPECT_EQ(deletions, 0);
  }
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST(EngineContextDeathTest, MainTaskWithoutMemoryEndsTheProcess) {
  EXPECT_EXIT(
      {
        platform::TestHeap heap;
        platform::ManualClock clock;
        heap.FailAlways(true);
        auto ctx = EngineContext::Create(nullptr, platform::Services{&heap, &clock});
      },
      ::testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace scryva
