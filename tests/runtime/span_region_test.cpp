#include "runtime/span_region.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/test_engine.h"

namespace scryva {
namespace {

struct BandView {
  int32_t y0, y1;
  std::vector<std::pair<int32_t, int32_t>> spans;
  friend bool operator==(const BandView&, const BandView&) = default;
};

std::vector<BandView> Bands(const SpanRegion& region) {
  std::vector<BandView> bands;
  for (size_t i = 0; i < region.BandCount(); ++i) {
    const RegionBand& band = region.Band(i);
    BandView view{band.y0, band.y1, {}};
    for (uint32_t s = 0; s < band.count; ++s) {
      view.spans.emplace_back(region.Span(band, s).x0, region.Span(band, s).x1);
    }
    bands.push_back(view);
  }
  return bands;
}

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

PixelSet Pixels(const SpanRegion& region) {
  PixelSet pixels;
  for (size_t i = 0; i < region.BandCount(); ++i) {
    const RegionBand& band = region.Band(i);
    for (uint32_t s = 0; s < band.count; ++s) {
      const RegionSpan& span = region.Span(band, s);
      if (span.flag == 0) continue;
      for (int32_t y = band.y0; y < band.y1; ++y) {
        for (int32_t x = span.x0; x < span.x1; ++x) pixels.insert({x, y});
      }
    }
  }
  return pixels;
}

IntRect BoxOf(const PixelSet& pixels) {
  if (pixels.empty()) return {};
  IntRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const auto& [x, y] : pixels) {
    box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
           std::max(box.y1, y + 1)};
  }
  return box;
}

// Bands in order, no empty rows stored before the first or after the last band, no two
// touching bands with equal spans, spans sorted, disjoint and not touching.
void ExpectNormalForm(const SpanRegion& region) {
  const std::vector<BandView> bands = Bands(region);
  for (size_t i = 0; i < bands.size(); ++i) {
    EXPECT_LT(bands[i].y0, bands[i].y1);
    if (i == 0 || i + 1 == bands.size()) {
      EXPECT_FALSE(bands[i].spans.empty());
    }
    if (i > 0) {
      EXPECT_EQ(bands[i - 1].y1, bands[i].y0);
      EXPECT_NE(bands[i - 1].spans, bands[i].spans);
    }
    for (size_t s = 0; s < bands[i].spans.size(); ++s) {
      EXPECT_LT(bands[i].spans[s].first, bands[i].spans[s].second);
      if (s > 0) {
        EXPECT_LT(bands[i].spans[s - 1].second, bands[i].spans[s].first);
      }
    }
  }
}

class SpanRegionTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(SpanRegionTest, RegionMinusItselfIsEmptyWithAZeroBox) {
  SpanRegion region(ctx(), {3, 4, 50, 60});
  SpanRegion other(ctx(), {10, 0, 20, 100});
  CombineRegions(region, other, RegionOp::kUnion);
  CombineRegions(region, region, RegionOp::kDifference);
  EXPECT_TRUE(region.IsEmpty());
  EXPECT_EQ(region.BandCount(), 0u);
  EXPECT_EQ(region.Bounds(), (IntRect{0, 0, 0, 0}));
}

TEST_F(SpanRegionTest, DifferenceLeavesOneBand) {
  SpanRegion region(ctx(), {0, 0, 100, 100});
  CombineRegions(region, SpanRegion(ctx(), {0, 0, 100, 90}), RegionOp::kDifference);
  EXPECT_EQ(Bands(region), (std::vector<BandView>{{90, 100, {{0, 100}}}}));
  EXPECT_EQ(region.Bounds(), (IntRect{0, 90, 100, 100}));
}

TEST_F(SpanRegionTest, UnionAcrossAGapKeepsAnEmptyBand) {
  SpanRegion region(ctx(), {0, 0, 10, 10});
  CombineRegions(region, SpanRegion(ctx(), {0, 20, 10, 30}), RegionOp::kUnion);
  EXPECT_EQ(Bands(region), (std::vector<BandView>{
                               {0, 10, {{0, 10}}}, {10, 20, {}}, {20, 30, {{0, 10}}}}));
  EXPECT_EQ(region.Bounds(), (IntRect{0, 0, 10, 30}));
}

TEST_F(SpanRegionTest, EqualNeighbouringBandsMergeAndAnEmptyRectangleIsEmpty) {
  SpanRegion region(ctx(), {0, 0, 10, 10});
  CombineRegions(region, SpanRegion(ctx(), {0, 10, 10, 25}), RegionOp::kUnion);
  EXPECT_EQ(Bands(region), (std::vector<BandView>{{0, 25, {{0, 10}}}}));
  SpanRegion empty(ctx(), {5, 5, 5, 40});
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Bounds(), (IntRect{}));
}

TEST_F(SpanRegionTest, CopyAndSwapKeepTheirOwnBands) {
  SpanRegion a(ctx(), {0, 0, 4, 4});
  SpanRegion copy(a);
  CombineRegions(a, SpanRegion(ctx(), {0, 0, 2, 2}), RegionOp::kDifference);
  EXPECT_EQ(Pixels(copy).size(), 16u);
  EXPECT_EQ(Pixels(a).size(), 12u);
  SpanRegion b(ctx(), {10, 10, 11, 11});
  a.Swap(b);
  EXPECT_EQ(a.Bounds(), (IntRect{10, 10, 11, 11}));
  EXPECT_EQ(b.Bounds(), (IntRect{0, 0, 4, 4}));
  EXPECT_EQ(Pixels(b).size(), 12u);
}

TEST_F(SpanRegionTest, ScaleRoundsStartsDownAndEndsUp) {
  SpanRegion region(ctx(), {1, 1, 3, 3});
  region.Scale(kFixedOne + kFixedOne / 2);  // 1.5
  EXPECT_EQ(Bands(region), (std::vector<BandView>{{1, 5, {{1, 5}}}}));
  // Two bands that halving makes share a row become one area.
  SpanRegion stripes(ctx(), {0, 0, 8, 3});
  CombineRegions(stripes, SpanRegion(ctx(), {0, 3, 4, 6}), RegionOp::kUnion);
  stripes.Scale(kFixedOne / 2);
  ExpectNormalForm(stripes);
  EXPECT_EQ(Bands(stripes), (std::vector<BandView>{{0, 2, {{0, 4}}}, {2, 3, {{0, 2}}}}));
  // Coordinates are held to the 16-bit range a surface has.
  SpanRegion wide(ctx(), {0, 0, 30000, 10});
  wide.Scale(4 * kFixedOne);
  EXPECT_EQ(wide.Bounds(), (IntRect{0, 0, 0x7FFF, 40}));
}

// Every operation on random rectangle unions agrees with the same operation on pixel sets,
// and the result is in normal form with the box of its pixels.
TEST_F(SpanRegionTest, CombineMatchesAPixelSetModel) {
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int32_t> coordinate(-4, 24);
  auto random_region = [&](PixelSet& model) {
    SpanRegion region(ctx());
    const int rects = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < rects; ++i) {
      int32_t x0 = coordinate(random), x1 = coordinate(random);
      int32_t y0 = coordinate(random), y1 = coordinate(random);
      if (x0 > x1) std::swap(x0, x1);
      if (y0 > y1) std::swap(y0, y1);
      const SpanRegion rect(ctx(), {x0, y0, x1, y1});
      CombineRegions(region, rect, RegionOp::kUnion);
      const PixelSet pixels = Pixels(rect);
      model.insert(pixels.begin(), pixels.end());
    }
    return region;
  };
  for (int round = 0; round < 300; ++round) {
    PixelSet model_a, model_b;
    SpanRegion a = random_region(model_a);
    const SpanRegion b = random_region(model_b);
    EXPECT_EQ(Pixels(a), model_a);
    const RegionOp op = static_cast<RegionOp>(round % 4);
    PixelSet expected;
    for (int32_t y = -4; y < 25; ++y) {
      for (int32_t x = -4; x < 25; ++x) {
        const bool in_a = model_a.count({x, y}) > 0;
        const bool in_b = model_b.count({x, y}) > 0;
        const bool in = op == RegionOp::kUnion          ? in_a || in_b
                        : op == RegionOp::kIntersection ? in_a && in_b
                        : op == RegionOp::kExclusiveOr  ? in_a != in_b
                                                        : in_a && !in_b;
        if (in) expected.insert({x, y});
      }
    }
    CombineRegions(a, b, op);
    ASSERT_EQ(Pixels(a), expected) << "round " << round;
    EXPECT_EQ(a.Bounds(), BoxOf(expected));
    EXPECT_EQ(a.IsEmpty(), expected.empty());
    ExpectNormalForm(a);
    for (const auto& [x, y] : expected) EXPECT_TRUE(a.Contains(x, y));
  }
}

}  // namespace
}  // namespace scryva
