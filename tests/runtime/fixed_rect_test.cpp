#include "runtime/fixed_rect.h"

#include <gtest/gtest.h>

namespace scryva {
namespace {

TEST(FixedRectTest, EmptinessAndEquality) {
  EXPECT_FALSE(RectIsEmpty(FixedRect{0, 0, 1, 1}));
  EXPECT_TRUE(RectIsEmpty(FixedRect{0, 0, 0, 1}));
  EXPECT_TRUE(RectIsEmpty(FixedRect{0, 5, 1, 1}));
  EXPECT_TRUE(RectEqual(IntRect{1, 2, 3, 4}, IntRect{1, 2, 3, 4}));
  // Empty rectangles compare by coordinates.
  EXPECT_FALSE(RectEqual(IntRect{0, 0, 0, 0}, IntRect{1, 1, 1, 1}));
}

TEST(FixedRectTest, Intersect) {
  struct Case {
    IntRect r, s, expected;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {20, 20, 20, 20}},  // collapses at the maxima
      {{0, 0, 10, 10}, {20, 2, 30, 8}, {20, 2, 20, 8}},      // disjoint in x only
      {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntersectRect(c.r, c.s), c.expected);
    IntRect in_place = c.r;
    IntersectRectInPlace(in_place, c.s);
    EXPECT_EQ(in_place, c.expected);
  }
}

TEST(FixedRectTest, Union) {
  const FixedRect a{0, 0, 10, 10};
  const FixedRect b{5, -5, 20, 8};
  const FixedRect empty_r{7, 7, 7, 9};
  const FixedRect empty_s{1, 2, 0, 3};
  EXPECT_EQ(UnionRect(a, b), (FixedRect{0, -5, 20, 10}));
  EXPECT_EQ(UnionRect(empty_r, b), b);
  EXPECT_EQ(UnionRect(empty_r, empty_s), empty_s);  // s whatever it is
  EXPECT_EQ(UnionRect(a, empty_s), a);
}

TEST(FixedRectTest, ContainmentAndHits) {
  const IntRect outer{0, 0, 10, 10};
  EXPECT_TRUE(RectContainsRect(outer, IntRect{0, 0, 10, 10}));  // edges may touch
  EXPECT_FALSE(RectContainsRect(outer, IntRect{0, 0, 11, 10}));
  EXPECT_TRUE(RectContainsRect(outer, IntRect{50, 50, 40, 60}));  // empty: always
  EXPECT_TRUE(RectContainsPoint(outer, 0, 0));
  EXPECT_FALSE(RectContainsPoint(outer, 10, 5));  // half-open
  EXPECT_FALSE(RectContainsPoint(outer, 5, 10));
  EXPECT_TRUE(RectContainsPoint(outer, 9, 9));

  const IntRect touching{10, 10, 20, 20};
  const IntRect apart{11, 0, 20, 10};
  EXPECT_TRUE(RectHitTest(0, outer, touching));  // closed comparison
  EXPECT_TRUE(RectHitTest(2, outer, touching));
  EXPECT_FALSE(RectHitTest(0, outer, apart));
  EXPECT_FALSE(RectHitTest(1, outer, touching));  // other modes: s contains r
  EXPECT_TRUE(RectHitTest(1, IntRect{2, 2, 3, 3}, outer));
}

TEST(FixedRectTest, ExtendNormalizeCollapse) {
  IntRect r{0, 0, 10, 10};
  ExtendRectToPoint(r, -5, 20);
  EXPECT_EQ(r, (IntRect{-5, 0, 10, 20}));
  EXPECT_EQ(NormalizeRect(IntRect{10, 0, 0, 5}), (IntRect{0, 0, 10, 5}));
  EXPECT_EQ(NormalizeRect(IntRect{0, 9, 5, 3}), (IntRect{0, 3, 5, 9}));
  EXPECT_EQ(CopyRectCollapseEmpty(IntRect{0, 4, 0, 9}), (IntRect{0, 4, 0, 4}));
  EXPECT_EQ(CopyRectCollapseEmpty(IntRect{0, 4, 1, 9}), (IntRect{0, 4, 1, 9}));
}

TEST(FixedRectTest, OffsetAndInsetClampDifferently) {
  const FixedRect near_max{0x7FFFFFF0, 0, 0x7FFFFFF0, 0};
  const FixedRect near_min{-0x7FFFFFF0, 0, -0x7FFFFFF0, 0};
  EXPECT_EQ(OffsetRectSaturated(near_max, 0x100, 0).x0, 0x7FFFFFFF);
  EXPECT_EQ(OffsetRectSaturated(near_min, -0x100, 0).x0, INT32_MIN);
  EXPECT_EQ(OffsetRectSymmetric(near_min, -0x100, 0).x0, kFixedMin);
  EXPECT_EQ(OffsetRectSymmetric(near_max, 0x100, 0).x1, kFixedMax);

  EXPECT_EQ(InsetRectSaturated(IntRect{0, 0, 10, 10}, 2, 3), (IntRect{2, 3, 8, 7}));
  EXPECT_EQ(InsetRectSaturated(IntRect{0, 0, 10, 10}, -2, -3), (IntRect{-2, -3, 12, 13}));
  EXPECT_EQ(InsetRectSaturated(IntRect{0, 0, INT32_MAX, INT32_MIN}, -5, 5),
            (IntRect{-5, 5, INT32_MAX, INT32_MIN}));
  EXPECT_EQ(InsetRectSymmetric(FixedRect{0, 0, 10, 10}, 2, 3), (FixedRect{2, 3, 8, 7}));
  // Growing by 0x80000000 moves the maxima up, not down.
  EXPECT_EQ(InsetRectSymmetric(FixedRect{0, 0, 10, 10}, INT32_MIN, 0).x1, kFixedMax);

  const RowRegion region{{0, 0, 10, 10}, 3, 0x7FFFFFFF};
  const RowRegion moved = OffsetRegion(region, 1, 2);
  EXPECT_EQ(moved.rect, (IntRect{1, 2, 11, 12}));
  EXPECT_EQ(moved.xa, 4);
  EXPECT_EQ(moved.xb, INT32_MIN);  // the further coordinates wrap
}

TEST(FixedRectTest, ExpandByKernel) {
  const IntRect r{10, 20, 30, 40};
  const IntRect k{-1, -2, 2, 3};
  EXPECT_EQ(ExpandRectByKernel(r, k, true), (IntRect{9, 18, 32, 43}));
  // By the reach: x grows by 2 - (-1) + 1 = 4, y by 3 - (-2) + 1 = 6.
  EXPECT_EQ(ExpandRectByKernel(r, k, false), (IntRect{6, 14, 34, 46}));
  // Plain sums wrap.
  EXPECT_EQ(ExpandRectByKernel(IntRect{0, 0, INT32_MAX, 0}, IntRect{0, 0, 1, 0}, true).x1,
            INT32_MIN);
}

TEST(FixedRectTest, Int16RangeAndRounding) {
  EXPECT_TRUE(RectFitsInt16(IntRect{-0x7FFF, 0, 0x7FFF, 0}));
  EXPECT_FALSE(RectFitsInt16(IntRect{-0x8000, 0, 0, 0}));
  EXPECT_FALSE(RectFitsInt16(IntRect{0, 0, 0, 0x8000}));

  EXPECT_EQ(RoundRectOutward(FixedRect{0x18000, -0x8000, 0x18000, 0x7FFF8000}),
            (IntRect{1, -1, 2, 0x7FFF}));
  EXPECT_EQ(RoundRectOutward(FixedRect{0x10000, 0x20000, 0x30000, 0x7FFF0000}),
            (IntRect{1, 2, 3, 0x7FFF}));
  EXPECT_EQ(RoundRectOutward(FixedRect{-0x18000, -0x10000, -0x18000, -0x7FFFFFFF}),
            (IntRect{-2, -1, -1, -0x7FFF}));
  EXPECT_EQ(RoundRectOutward(kUnboundedRect), (IntRect{-0x8000, -0x8000, 0x7FFF, 0x7FFF}));

  EXPECT_EQ(IntRectToFixed(IntRect{1, -2, 3, 4}), (FixedRect{0x10000, -0x20000, 0x30000, 0x40000}));
  EXPECT_EQ(IntRectToFixed(IntRect{5, 5, 5, 9}), (FixedRect{0, 0, 0, 0}));
  EXPECT_EQ(IntRectToFixed(IntRect{0, 0, 0x10000, 1}).x1, 0);  // no clamp: wraps
}

TEST(WideRectTest, TranslateSaturatesEachCoordinate) {
  const struct {
    WideRect r;
    int64_t dx;
    int64_t dy;
    WideRect expected;
  } cases[] = {
      {{-500, -10, 0, 10}, 500, 10, {0, 0, 500, 20}},
      {{0, 0, INT64_MAX, 5}, 1, -1, {1, -1, INT64_MAX, 4}},
      {{INT64_MIN, INT64_MIN, 0, 0}, -1, INT64_MAX, {INT64_MIN, -1, -1, INT64_MAX}},
      {{1, 2, 3, 4}, 0, 0, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateWideRect(c.r, c.dx, c.dy), c.expected);
}

TEST(WideRectTest, EmptinessAndIntersectionAreSigned64Bit) {
  // Coordinates beyond 32 bits must not be truncated before comparing.
  const int64_t far = int64_t{1} << 40;
  EXPECT_FALSE(IsEmptyRect64({-far, -far, far, far}));
  EXPECT_TRUE(IsEmptyRect64({far, 0, far, 1}));
  EXPECT_TRUE(IsEmptyRect64({0, far + 1, 1, far}));
  EXPECT_TRUE(IsEmptyRect64({0, 0, int64_t{1} << 32, 0}));
  EXPECT_EQ(IntersectRect64({0, 0, far, far}, {-5, 10, 20, far + 9}), (WideRect{0, 10, 20, far}));
  // Disjoint rectangles meet in an empty one at the larger minima.
  EXPECT_EQ(IntersectRect64({0, 0, 10, 10}, {20, 30, 40, 50}), (WideRect{20, 30, 20, 30}));
}

TEST(WideRectTest, EdgeOffsetsGrowWithNegativeAmountsAndWrap) {
  EXPECT_EQ(OffsetWideRectEdges({10, 20, 30, 40}, -1, -1, -1, -1), (WideRect{9, 19, 31, 41}));
  EXPECT_EQ(OffsetWideRectEdges({10, 20, 30, 40}, 2, 3, 4, 5), (WideRect{12, 23, 26, 35}));
  EXPECT_EQ(OffsetWideRectEdges({INT64_MAX, 0, INT64_MIN, 0}, 1, 0, 1, 0),
            (WideRect{INT64_MIN, 0, INT64_MAX, 0}));
}

TEST(WideRectTest, FixedRectOutwardToWholeUnits) {
  EXPECT_EQ(FixedRectToWideRectOutward({0x8000, -0x18000, 0x24000, 0x30000}),
            (WideRect{0, -2, 3, 3}));
  // Maxima round up toward plus infinity; negative minima sign-extend.
  EXPECT_EQ(FixedRectToWideRectOutward({-0x30000, -0x10001, -0x18000, -0x10000}),
            (WideRect{-3, -2, -1, -1}));
  EXPECT_EQ(FixedRectToWideRectOutward(kUnboundedRect), (WideRect{-0x8000, -0x8000, 0x7FFF, 0x7FFF}));
}

TEST(WideRectTest, IntersectionEmptinessAndContainment) {
  const WideRect a{0, 0, 100, 100};
  EXPECT_FALSE(IsEmptyRect64(a));
  EXPECT_TRUE(IsEmptyRect64(WideRect{5, 0, 5, 10}));
  EXPECT_TRUE(IsEmptyRect64(WideRect{INT64_MAX, 0, INT64_MIN, 10}));
  EXPECT_EQ(IntersectRect64(a, WideRect{50, -20, 300, 60}), (WideRect{50, 0, 100, 60}));
  // Disjoint in x: x1 collapses onto x0; in y likewise.
  const WideRect apart = IntersectRect64(a, WideRect{200, 10, 300, 20});
  EXPECT_EQ(apart, (WideRect{200, 10, 200, 20}));
  EXPECT_TRUE(IsEmptyRect64(apart));
  EXPECT_EQ(IntersectRect64(a, WideRect{10, 500, 20, 600}), (WideRect{10, 500, 20, 500}));
  EXPECT_TRUE(RectContainsRect64(a, WideRect{0, 0, 100, 100}));
  EXPECT_FALSE(RectContainsRect64(a, WideRect{0, 0, 101, 100}));
  // Any rectangle contains an empty one, wherever it lies.
  EXPECT_TRUE(RectContainsRect64(a, WideRect{INT64_MIN, 7, INT64_MAX, 7}));
  EXPECT_TRUE(RectContainsRect64(WideRect{}, WideRect{9, 9, 3, 30}));
  WideRect cleared = a;
  ClearWideRect(cleared);
  EXPECT_EQ(cleared, WideRect{});
  EXPECT_EQ(NormalizeWideRect(WideRect{10, 20, -10, 5}), (WideRect{-10, 5, 10, 20}));
}

TEST(WideRectTest, MovesInsetsAndCentres) {
  EXPECT_EQ(TranslateByCorner(WideRect{1, 2, 3, 4}, WideRect{10, 20, 99, 99}),
            (WideRect{11, 22, 13, 24}));
  EXPECT_EQ(InsetWideRect(WideRect{0, 0, 100, 50}, 10, -5), (WideRect{10, -5, 90, 55}));
  // Insets saturate, the most negative amount included.
  EXPECT_EQ(InsetWideRect(WideRect{INT64_MIN, 0, INT64_MAX, 0}, -1, INT64_MIN),
            (WideRect{INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX}));
  EXPECT_EQ(CentreOfWideRect(WideRect{0, -3, 5, 0}), (WidePoint{2, -1}));
  EXPECT_EQ(CentreOfWideRect(WideRect{INT64_MAX, INT64_MIN, INT64_MAX, INT64_MIN}),
            (WidePoint{INT64_MAX, INT64_MIN}));
  EXPECT_EQ(ShiftRectLeft(WideRect{0, 1, 10, 2}, 5), (WideRect{-5, 1, 5, 2}));
  EXPECT_EQ(ShiftRectRight(WideRect{0, 1, 10, 2}, 5), (WideRect{5, 1, 15, 2}));
  EXPECT_EQ(ShiftRectUp(WideRect{0, 1, 10, 2}, 5), (WideRect{0, -4, 10, -3}));
  EXPECT_EQ(ShiftRectDown(WideRect{0, 1, 10, 2}, 5), (WideRect{0, 6, 10, 7}));
  // Shifts wrap.
  EXPECT_EQ(ShiftRectRight(WideRect{INT64_MAX, 0, INT64_MAX, 0}, 1).x0, INT64_MIN);
}

TEST(WideRectTest, ClampIntoMovesTheLeastDistance) {
  const struct {
    WideRect a;
    WideRect b;
    WideRect expected;
  } cases[] = {
      {{10, 10, 50, 50}, {0, 0, 200, 200}, {10, 10, 50, 50}},  // inside: unchanged
      {{180, -20, 260, 40}, {0, 0, 200, 200}, {120, 0, 200, 60}},
      {{-30, 190, 10, 230}, {0, 0, 200, 200}, {0, 160, 40, 200}},
      // Larger than b: the right and bottom edges meet b's, from either side.
      {{0, 0, 300, 300}, {0, 0, 200, 200}, {-100, -100, 200, 200}},
      {{-500, -500, -200, -200}, {0, 0, 200, 200}, {-100, -100, 200, 200}},
  };
  for (const auto& c : cases) EXPECT_EQ(ClampRectInto(c.a, c.b), c.expected);
}

TEST(WideRectTest, FixedRectOutwardInWholeUnits) {
  EXPECT_EQ(FixedRectToWideRectOutward(FixedRect{0x18000, -0x18000, 0x20000, 0x20001}),
            (WideRect{1, -2, 2, 3}));
  EXPECT_EQ(FixedRectToWideRectOutward(kUnboundedRect), (WideRect{-0x8000, -0x8000, 0x7FFF, 0x7FFF}));
}

TEST(QuarterTurnTest, RectanglesPointsAndCodes) {
  const IntRect page{0, 0, 612, 792};
  const struct {
    int32_t angle;
    IntRect expected;
  } rects[] = {
      {0, {0, 0, 612, 792}},
      {90, {-792, 0, 0, 612}},
      {180, {-612, -792, 0, 0}},
      {270, {0, -612, 792, 0}},
      {45, {0, 0, 612, 792}},
  };
  for (const auto& c : rects) {
    const IntRect turned = RotateRectQuarterTurn(c.angle, page);
    EXPECT_EQ(turned, c.expected) << c.angle;
    EXPECT_EQ(NormalizeRect(turned), turned) << c.angle;
    // The turn agrees with turning both corners.
    int32_t x0 = page.x0, y0 = page.y0, x1 = page.x1, y1 = page.y1;
    RotatePointQuarterTurn(c.angle, x0, y0);
    RotatePointQuarterTurn(c.angle, x1, y1);
    EXPECT_EQ(NormalizeRect(IntRect{x0, y0, x1, y1}), turned) << c.angle;
    const WidePoint wide = RotatePoint64(c.angle, WidePoint{612, 792});
    EXPECT_EQ(wide, (WidePoint{x1, y1})) << c.angle;
  }
  EXPECT_EQ(RotatePoint64(90, WidePoint{1, INT64_MIN}), (WidePoint{INT64_MIN, 1}));
  // The 64-bit rectangle turns like the 32-bit one, and back.
  const WideRect wide_page{0, 0, 612, 792};
  for (const auto& c : rects) {
    const IntRect& e = c.expected;
    EXPECT_EQ(RotateWideRect(c.angle, wide_page), (WideRect{e.x0, e.y0, e.x1, e.y1})) << c.angle;
    EXPECT_EQ(RotateWideRect(InvertQuarterTurn(c.angle), RotateWideRect(c.angle, wide_page)),
              wide_page)
        << c.angle;
  }
  for (int32_t angle : {0, 90, 180, 270}) {
    const IntRect there = RotateRectQuarterTurn(angle, page);
    EXPECT_EQ(RotateRectQuarterTurn(InvertQuarterTurn(angle), there), page) << angle;
  }
  EXPECT_EQ(InvertQuarterTurn(90), 270);
  EXPECT_EQ(InvertQuarterTurn(0), 0);
  EXPECT_EQ(AddQuarterTurns(3, 90), 0);
  EXPECT_EQ(AddQuarterTurns(1, 180), 3);
  EXPECT_EQ(AddQuarterTurns(0, -90), 3);
  EXPECT_EQ(AddQuarterTurns(4, 90), 4);
  EXPECT_EQ(AddQuarterTurns(5, 270), 5);
}

}  // namespace
}  // namespace scryva
