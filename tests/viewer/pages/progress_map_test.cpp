#include "viewer/pages/progress_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using Pixel = std::pair<int32_t, int32_t>;

bool SamePixels(const SpanRegion& region, const IntRect& rect) {
  SpanRegion difference(region);
  CombineRegions(difference, SpanRegion(region.Context(), rect), RegionOp::kExclusiveOr);
  return difference.IsEmpty();
}

std::vector<int32_t> Keys(const ProgressMap& map) {
  std::vector<int32_t> keys;
  for (auto* node = map.LevelTree().First(); node != nullptr; node = ProgressMap::Levels::Next(node)) {
    keys.push_back(node->page);
  }
  return keys;
}

const SpanRegion& Level(const ProgressMap& map, int32_t key) {
  const SpanRegion* region = map.LevelTree().Find(key);
  EXPECT_NE(region, nullptr) << "no level " << key;
  return *region;
}

class ProgressMapTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // Levels {0: rows 110-120, 50: rows 100-120, 80: rows 20-120} of a 100-pixel-wide view,
  // made the way renders and scrolls make them.
  void BuildThreeLevels(ProgressMap& map) {
    map.Update({0, 0, 100, 100}, kFixedOne, true, true);
    map.Advance(80);
    map.Update({0, 10, 100, 110}, kFixedOne, false, false);
    map.Advance(50);
    map.Update({0, 20, 100, 120}, kFixedOne, false, false);
    ASSERT_EQ(Keys(map), (std::vector<int32_t>{0, 50, 80}));
  }

  testing::TestEngine engine;
};

TEST_F(ProgressMapTest, AScrollAddsTheUncoveredStripToEveryLevel) {
  ProgressMap map(ctx());
  map.Update({0, 0, 100, 100}, kFixedOne, true, true);
  EXPECT_TRUE(SamePixels(map.RegionAt(0), {0, 0, 100, 100}));
  map.Advance(30);
  EXPECT_EQ(Keys(map), (std::vector<int32_t>{30}));
  EXPECT_TRUE(map.RegionAt(29).IsEmpty());
  // Scrolling down by 20: the strip at the bottom joins level 30 and makes level 0.
  map.Update({0, 20, 100, 120}, kFixedOne, false, false);
  EXPECT_EQ(Keys(map), (std::vector<int32_t>{0, 30}));
  EXPECT_TRUE(SamePixels(Level(map, 0), {0, 100, 100, 120}));
  EXPECT_TRUE(SamePixels(Level(map, 30), {0, 20, 100, 120}));
  EXPECT_EQ(map.BoundsBelow(30), (IntRect{0, 100, 100, 120}));
  EXPECT_EQ(map.HighestLevel(), 30);
  // Beyond the highest count copied, everything visible is behind.
  EXPECT_EQ(map.BoundsBelow(31), (IntRect{0, 20, 100, 120}));
}

TEST_F(ProgressMapTest, AdvanceJoinsTheLevelsUpToTheCount) {
  ProgressMap map(ctx());
  BuildThreeLevels(map);
  map.Advance(60);
  EXPECT_EQ(Keys(map), (std::vector<int32_t>{60, 80}));
  EXPECT_TRUE(SamePixels(Level(map, 60), {0, 100, 100, 120}));
  EXPECT_TRUE(SamePixels(Level(map, 80), {0, 20, 100, 120}));
}

TEST_F(ProgressMapTest, CapJoinsTheLevelsFromTheCountIntoTheLargest) {
  ProgressMap map(ctx());
  BuildThreeLevels(map);
  map.Cap(40);
  EXPECT_EQ(Keys(map), (std::vector<int32_t>{0, 40}));
  EXPECT_TRUE(SamePixels(Level(map, 0), {0, 110, 100, 120}));
  EXPECT_TRUE(SamePixels(Level(map, 40), {0, 20, 100, 120}));
  EXPECT_EQ(map.HighestLevel(), 40);
}

// The stretched old pixels are a preview drawn as far as the old render got: their counts
// follow them, so that only a copy that far on draws over them.
TEST_F(ProgressMapTest, AZoomScalesTheLevelsAndForgetsTheHighestCount) {
  ProgressMap map(ctx());
  map.Update({0, 0, 100, 100}, kFixedOne, true, true);
  map.Advance(70);
  // Twice the size: the old pixels cover {0, 0, 200, 200}; the view now reaches x 250.
  map.Update({0, 0, 250, 150}, 2 * kFixedOne, false, false);
  EXPECT_EQ(map.HighestLevel(), 0);
  EXPECT_EQ(Keys(map), (std::vector<int32_t>{0, 70}));
  EXPECT_TRUE(SamePixels(Level(map, 0), {200, 0, 250, 150}));
  EXPECT_TRUE(SamePixels(Level(map, 70), {0, 0, 250, 150}));
  EXPECT_TRUE(SamePixels(map.RegionAt(69), {200, 0, 250, 150}));
  // A new surface forgets every level.
  map.Update({0, 0, 10, 10}, kFixedOne, true, true);
  EXPECT_EQ(Keys(map), (std::vector<int32_t>{0}));
  EXPECT_TRUE(SamePixels(Level(map, 0), {0, 0, 10, 10}));
}

// A render that ended at a count below its preview's wrote the whole area: its pixels show
// that count, while the pixels outside it keep theirs (raised to the count, as by Advance).
TEST_F(ProgressMapTest, SettleBringsTheAreaToTheCountFromAboveAndBelow) {
  ProgressMap map(ctx());
  BuildThreeLevels(map);
  map.Settle({0, 0, 100, 105}, 60);
  EXPECT_EQ(Keys(map), (std::vector<int32_t>{60, 80}));
  EXPECT_TRUE(SamePixels(Level(map, 60), {0, 20, 100, 120}));
  EXPECT_TRUE(SamePixels(Level(map, 80), {0, 20, 100, 120}));
  EXPECT_TRUE(map.RegionAt(59).IsEmpty());
  // No level at or below the count: it is made for the area alone.
  ProgressMap above(ctx());
  above.Update({0, 0, 100, 100}, kFixedOne, true, true);
  above.Advance(90);
  above.Settle({0, 0, 100, 40}, 30);
  EXPECT_EQ(Keys(above), (std::vector<int32_t>{30, 90}));
  EXPECT_TRUE(SamePixels(Level(above, 30), {0, 0, 100, 40}));
  EXPECT_TRUE(SamePixels(Level(above, 90), {0, 0, 100, 100}));
}

// Random scrolls, copies and stopped renders agree with a model that keeps, per pixel, the
// count its pixels show.
TEST_F(ProgressMapTest, MatchesAPixelModel) {
  std::mt19937 random(1213);
  std::uniform_int_distribution<int32_t> offset(-6, 6);
  std::uniform_int_distribution<int32_t> count(0, 100);
  for (int trial = 0; trial < 20; ++trial) {
    ProgressMap map(ctx());
    std::map<Pixel, int32_t> levels;
    IntRect visible{0, 0, 16, 12};
    int32_t highest = 0;
    map.Update(visible, kFixedOne, true, true);
    for (int32_t y = visible.y0; y < visible.y1; ++y) {
      for (int32_t x = visible.x0; x < visible.x1; ++x) levels[{x, y}] = 0;
    }
    for (int step = 0; step < 40; ++step) {
      const int what = static_cast<int>(random() % 4);
      if (what == 0) {
        const IntRect old = visible;
        const int32_t dx = offset(random), dy = offset(random);
        visible = {visible.x0 + dx, visible.y0 + dy, visible.x1 + dx, visible.y1 + dy};
        map.Update(visible, kFixedOne, false, false);
        std::map<Pixel, int32_t> next;
        for (int32_t y = visible.y0; y < visible.y1; ++y) {
          for (int32_t x = visible.x0; x < visible.x1; ++x) {
            if (!RectContainsPoint(old, x, y)) {
              next[{x, y}] = 0;
            } else if (auto it = levels.find({x, y}); it != levels.end()) {
              next[{x, y}] = it->second;
            }
          }
        }
        levels = std::move(next);
      } else if (what == 1) {
        const int32_t c = count(random);
        map.Advance(c);
        highest = std::max(highest, c);
        for (auto& [pixel, level] : levels) level = std::max(level, c);
      } else if (what == 2) {
        const int32_t d = count(random);
        map.Cap(d);
        highest = std::min(highest, d);
        for (auto& [pixel, level] : levels) level = std::min(level, d);
      } else {
        const int32_t c = count(random);
        const IntRect area{visible.x0 + offset(random), visible.y0 + offset(random),
                           visible.x1 + offset(random), visible.y1 + offset(random)};
        map.Settle(area, c);
        highest = std::max(highest, c);
        for (auto& [pixel, level] : levels) {
          level = RectContainsPoint(area, pixel.first, pixel.second) ? c : std::max(level, c);
        }
      }
      ASSERT_EQ(map.HighestLevel(), highest);
      const int32_t probe = count(random);
      const SpanRegion& at = map.RegionAt(probe);
      IntRect below_box;
      bool any_below = false;
      for (int32_t y = visible.y0 - 8; y < visible.y1 + 8; ++y) {
        for (int32_t x = visible.x0 - 8; x < visible.x1 + 8; ++x) {
          auto it = levels.find({x, y});
          const bool drawn_at_most = it != levels.end() && it->second <= probe;
          ASSERT_EQ(at.Contains(x, y), drawn_at_most)
              << "trial " << trial << " step " << step << " pixel " << x << "," << y;
          if (it != levels.end() && it->second < probe) {
            below_box = any_below ? UnionRect(below_box, IntRect{x, y, x + 1, y + 1})
                                  : IntRect{x, y, x + 1, y + 1};
            any_below = true;
          }
        }
      }
      const IntRect expected_bounds = highest < probe ? visible : below_box;
      ASSERT_EQ(map.BoundsBelow(probe), expected_bounds) << "trial " << trial << " step " << step;
    }
  }
}

}  // namespace
}  // namespace scryva
