#include "runtime/block_pool.h"

#include <gtest/gtest.h>

#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(BlockPoolTest, FreeingHeadMiddleAndTailKeepsTheListIntact) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const uint64_t before = ctx.Accountant().BytesInUse();
  BlockPool pool(ctx);
  void* blocks[4] = {};
  EXPECT_NO_ENGINE_ERROR(ctx, for (void*& b : blocks) b = pool.Allocate(100));
  pool.Free(blocks[3]);  // head
  pool.Free(blocks[1]);  // middle
  pool.Free(blocks[0]);  // tail
  pool.Free(nullptr);
  EXPECT_EQ(pool.BlockCount(), 1u);
  pool.Release();
  EXPECT_EQ(pool.BlockCount(), 0u);
  EXPECT_EQ(ctx.Accountant().BytesInUse(), before);
}

TEST(BlockPoolTest, BlocksStillHeldAreFreedWithThePool) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const uint64_t before = ctx.Accountant().BytesInUse();
  {
    BlockPool pool(ctx);
    EXPECT_NO_ENGINE_ERROR(ctx, pool.Allocate(10); pool.Allocate(20));
    BlockPool empty(ctx);
  }
  EXPECT_EQ(ctx.Accountant().BytesInUse(), before);
}

}  // namespace
}  // namespace scryva
