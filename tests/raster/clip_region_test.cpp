#include "raster/clip_region.h"

#include <gtest/gtest.h>

#include "runtime/arena.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class ClipRegionTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
  Arena arena{engine.Context(), 4096, 1024};
};

TEST_F(ClipRegionTest, RectangularRegionBoundaries) {
  ClipRegion region(ctx(), arena, {10, 5, 20, 8});
  EXPECT_TRUE(region.IsRectangular());
  region.SetRow(4);
  EXPECT_EQ(region.NextBoundary(12, 100), 100);
  EXPECT_FALSE(region.Inside());
  region.SetRow(5);
  EXPECT_EQ(region.NextBoundary(0, 100), 10);
  EXPECT_FALSE(region.Inside());
  EXPECT_EQ(region.NextBoundary(10, 100), 20);
  EXPECT_TRUE(region.Inside());
  EXPECT_EQ(region.NextBoundary(10, 15), 15);
  EXPECT_EQ(region.NextBoundary(20, 100), 100);
  EXPECT_FALSE(region.Inside());
  ClipRegion empty(ctx(), arena, {10, 5, 10, 8});
  EXPECT_EQ(empty.Bounds().y1, 5);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(ClipRegionTest, RunRegionWalksEachRowAndRewinds) {
  // Row 0: [2, 4) and [6, 9); row 1: [0, 9).
  ClipRegion region(arena, {0, 0, 9, 2});
  for (int32_t v : {2, 4, 6, 9, 0, 9}) region.Runs().PushBack(v);
  for (int32_t v : {0, 4, 6}) region.RowTable().PushBack(v);
  region.SetRow(0);
  EXPECT_EQ(region.NextBoundary(0, 50), 2);
  EXPECT_FALSE(region.Inside());
  EXPECT_EQ(region.NextBoundary(3, 50), 4);
  EXPECT_TRUE(region.Inside());
  EXPECT_EQ(region.NextBoundary(4, 50), 6);
  EXPECT_FALSE(region.Inside());
  EXPECT_EQ(region.NextBoundary(7, 50), 9);
  EXPECT_TRUE(region.Inside());
  // Asking for an earlier x starts the row again.
  EXPECT_EQ(region.NextBoundary(2, 50), 4);
  EXPECT_TRUE(region.Inside());
  region.SetRow(1);
  EXPECT_EQ(region.NextBoundary(0, 50), 9);
  EXPECT_TRUE(region.Inside());
  region.SetRow(2);
  EXPECT_EQ(region.NextBoundary(0, 50), 50);
  EXPECT_FALSE(region.Inside());
}

}  // namespace
}  // namespace scryva
