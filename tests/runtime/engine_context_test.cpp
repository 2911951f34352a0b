#include "runtime/engine_context.h"

#include <gtest/gtest.h>

#include "runtime/task.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(EngineContextTest, FreshContextHasOnlyTheMainTaskAndItsBytes) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  EXPECT_TRUE(ctx.Scheduler().IsOnMainTask());
  EXPECT_EQ(&ctx.CurrentTask(), &ctx.Scheduler().MainTaskRecord());
  EXPECT_EQ(ctx.Accountant().BytesInUse(), sizeof(MainTask));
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
    EXPECT_EQ(heap.LiveBlocks(), 1u);
  }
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
