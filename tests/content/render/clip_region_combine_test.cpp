#include "content/render/clip_region_combine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "runtime/arena.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

class ClipRegionCombineTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  ClipRegion* Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return arena.New<ClipRegion>(ctx(), arena, IntRect{x0, y0, x1, y1});
  }

  // The region's rows as boundary lists, read through its row cursor.
  static std::vector<std::vector<int32_t>> Rows(ClipRegion& r, int32_t y0, int32_t y1) {
    std::vector<std::vector<int32_t>> rows;
    for (int32_t y = y0; y < y1; ++y) {
      std::vector<int32_t> row;
      r.SetRow(y);
      bool inside = false;
      int32_t x = -1000;
      while (x < 1000) {
        const int32_t next = r.NextBoundary(x, 1000);
        if (r.Inside() != inside) {
          row.push_back(x);
          inside = r.Inside();
        }
        x = next;
      }
      if (inside) row.push_back(1000);
      rows.push_back(row);
    }
    return rows;
  }

  static bool Holds(ClipRegion& r, int32_t x, int32_t y) {
    r.SetRow(y);
    r.NextBoundary(x, INT32_MAX);
    return r.Inside();
  }

  testing::TestEngine engine;
  Arena arena{engine.Context(), 4096, 1024};
};

TEST_F(ClipRegionCombineTest, IntersectionOfRectanglesStaysRectangular) {
  RunInEngine(ctx(), [&] {
    ClipRegion* r = CombineClipRegions(ctx(), arena, kClipIntersect, *Rect(0, 0, 10, 10),
                                       *Rect(5, 2, 20, 8));
    EXPECT_TRUE(r->IsRectangular());
    EXPECT_EQ(r->Bounds(), (IntRect{5, 2, 10, 8}));
    EXPECT_TRUE(r->RowTable().IsEmpty());
    ASSERT_EQ(r->Runs().Size(), 2u);
    EXPECT_EQ(r->Runs()[0], 5);
    EXPECT_EQ(r->Runs()[1], 10);
  });
}

TEST_F(ClipRegionCombineTest, UnionOfOverlappingSquaresHoldsThreeBands) {
  RunInEngine(ctx(), [&] {
    ClipRegion* r = CombineClipRegions(ctx(), arena, kClipUnion, *Rect(0, 0, 10, 10),
                                       *Rect(5, 5, 15, 15));
    EXPECT_FALSE(r->IsRectangular());
    EXPECT_EQ(r->Bounds(), (IntRect{0, 0, 15, 15}));
    EXPECT_EQ(r->RowTable().Size(), 16u);
    const auto rows = Rows(*r, 0, 15);
    for (int32_t y = 0; y < 15; ++y) {
      const std::vector<int32_t> want = y < 5 ? std::vector<int32_t>{0, 10}
                                        : y < 10 ? std::vector<int32_t>{0, 15}
                                                 : std::vector<int32_t>{5, 15};
      EXPECT_EQ(rows[static_cast<size_t>(y)], want) << "row " << y;
    }
  });
}

TEST_F(ClipRegionCombineTest, UnionWithAnEmptyRegionKeepsTheBoundsAndGetsRows) {
  RunInEngine(ctx(), [&] {
    ClipRegion* r =
        CombineClipRegions(ctx(), arena, kClipUnion, *Rect(2, 3, 7, 9), *Rect(50, 50, 50, 60));
    EXPECT_FALSE(r->IsRectangular());
    EXPECT_EQ(r->Bounds(), (IntRect{2, 3, 7, 9}));
    EXPECT_EQ(r->RowTable().Size(), 7u);
    for (const auto& row : Rows(*r, 3, 9)) EXPECT_EQ(row, (std::vector<int32_t>{2, 7}));
  });
}

TEST_F(ClipRegionCombineTest, DisjointIntersectionIsEmptyWithoutRuns) {
  RunInEngine(ctx(), [&] {
    ClipRegion* u = CombineClipRegions(ctx(), arena, kClipUnion, *Rect(0, 0, 4, 4),
                                       *Rect(2, 2, 6, 6));
    ClipRegion* r = CombineClipRegions(ctx(), arena, kClipIntersect, *u, *Rect(10, 10, 20, 20));
    EXPECT_TRUE(r->IsEmpty());
    EXPECT_EQ(r->Bounds().y1, r->Bounds().y0);
    EXPECT_TRUE(r->Runs().IsEmpty());
    EXPECT_TRUE(r->RowTable().IsEmpty());
  });
}

TEST_F(ClipRegionCombineTest, RowOutsideBothOperandsGetsNoRuns) {
  RunInEngine(ctx(), [&] {
    ClipRegion* r = CombineClipRegions(ctx(), arena, kClipUnion, *Rect(0, 0, 4, 2),
                                       *Rect(0, 5, 4, 7));
    ASSERT_EQ(r->RowTable().Size(), 8u);
    EXPECT_EQ(r->RowTable()[3], r->RowTable()[4]);
    EXPECT_TRUE(Rows(*r, 3, 4)[0].empty());
  });
}

// Regions built from random rectangles by random unions and intersections hold exactly the
// pixels that the same set expression holds.
TEST_F(ClipRegionCombineTest, RandomRectangleExpressionsMatchPixelSets) {
  RunInEngine(ctx(), [&] {
    std::mt19937 random(20261212);
    constexpr int32_t kSize = 40;
    using Pixels = std::vector<bool>;
    for (int round = 0; round < 60; ++round) {
      ArenaCheckpoint checkpoint(arena);
      auto random_rect = [&](Pixels& set) {
        const int32_t x0 = static_cast<int32_t>(random() % kSize) - 4;
        const int32_t y0 = static_cast<int32_t>(random() % kSize) - 4;
        const int32_t x1 = x0 + static_cast<int32_t>(random() % 20);
        const int32_t y1 = y0 + static_cast<int32_t>(random() % 20);
        set.assign(kSize * kSize, false);
        for (int32_t y = 0; y < kSize; ++y) {
          for (int32_t x = 0; x < kSize; ++x) {
            set[static_cast<size_t>(y * kSize + x)] = x >= x0 && x < x1 && y >= y0 && y < y1;
          }
        }
        // Pixels outside 0..kSize stay outside every rectangle drawn here.
        return Rect(std::max(x0, 0), std::max(y0, 0), std::min(x1, kSize), std::min(y1, kSize));
      };
      Pixels want;
      ClipRegion* region = random_rect(want);
      const int steps = 1 + static_cast<int>(random() % 6);
      for (int step = 0; step < steps; ++step) {
        Pixels other;
        ClipRegion* operand = random_rect(other);
        // Now and then the operand is itself a combination.
        if (random() % 3 == 0) {
          Pixels third;
          ClipRegion* r3 = random_rect(third);
          operand = CombineClipRegions(ctx(), arena, kClipUnion, *operand, *r3);
          for (size_t i = 0; i < other.size(); ++i) other[i] = other[i] || third[i];
        }
        const int32_t operation = random() % 2 == 0 ? kClipIntersect : kClipUnion;
        region = random() % 2 == 0 ? CombineClipRegions(ctx(), arena, operation, *region, *operand)
                                   : CombineClipRegions(ctx(), arena, operation, *operand, *region);
        for (size_t i = 0; i < want.size(); ++i) {
          want[i] = operation == kClipIntersect ? want[i] && other[i] : want[i] || other[i];
        }
      }
      for (int32_t y = -2; y < kSize + 2; ++y) {
        for (int32_t x = -2; x < kSize + 2; ++x) {
          const bool in_set = x >= 0 && y >= 0 && x < kSize && y < kSize &&
                              want[static_cast<size_t>(y * kSize + x)];
          ASSERT_EQ(Holds(*region, x, y), in_set) << "round " << round << " at " << x << "," << y;
        }
      }
    }
  });
}

}  // namespace
}  // namespace scryva
