#include "runtime/fixed_point.h"

#include <gtest/gtest.h>

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

TEST(FixedPointTest, Equality) {
  EXPECT_TRUE(PointEqual({1, 2}, {1, 2}));
  EXPECT_FALSE(PointEqual({1, 2}, {1, 3}));
  EXPECT_TRUE(PointEqualCoords({1, 2}, 1, 2));
  EXPECT_FALSE(PointEqualCoords({1, 2}, 2, 2));
  EXPECT_TRUE(PointsDiffer({1, 2}, {0, 2}));
  EXPECT_FALSE(PointsDiffer({1, 2}, {1, 2}));
}

TEST(FixedPointTest, RegionAroundRect) {
  // The closed rectangle 0..10 x 0..10; edges count as inside.
  struct Case {
    Fixed x, y;
    int region;
  };
  const Case cases[] = {
      {5, 5, 0},  {0, 0, 0},   {10, 10, 0}, {-1, -1, 1}, {5, -1, 2}, {11, -1, 3},
      {11, 5, 4}, {11, 11, 5}, {5, 11, 6},  {-1, 11, 7}, {-1, 5, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointRegionAroundRect(c.x, c.y, 0, 10, 0, 10), c.region) << c.x << "," << c.y;
  }
}

TEST(FixedPointTest, DotAndCrossProducts) {
  EXPECT_EQ(DotProduct({F(1.0), F(2.0)}, {F(3.0), F(4.0)}), F(11.0));
  EXPECT_EQ(CrossProduct({F(1.0), F(2.0)}, {F(3.0), F(4.0)}), F(-2.0));
  // Both wrap rather than overflow.
  EXPECT_EQ(DotProduct({F(30000.0), F(30000.0)}, {F(1.0), F(1.0)}),
            static_cast<Fixed>(60000u << 16));
  bool overflow = false;
  EXPECT_EQ(DotProductChecked({F(1.5), F(-2.0)}, {F(2.0), F(0.5)}, overflow), F(2.0));
  EXPECT_FALSE(overflow);
  DotProductChecked({F(300.0), 0}, {F(300.0), 0}, overflow);
  EXPECT_TRUE(overflow);
}

TEST(FixedPointTest, DivideAndScaleVector) {
  EXPECT_EQ(DivideVector({F(3.0), F(-1.0)}, F(2.0)), (FixedPoint{F(1.5), F(-0.5)}));
  EXPECT_EQ(DivideVector({F(3.0), 0}, 0), (FixedPoint{kFixedMax, 0}));
  EXPECT_EQ(ScaleVector(F(0.5), {F(3.0), F(-1.0)}), (FixedPoint{F(1.5), F(-0.5)}));
}

TEST(FixedPointTest, NormalizeVectorScaleKeepsDirection) {
  struct Case {
    Fixed x, y, expected_x, expected_y;
  };
  const Case cases[] = {
      {0x1000000, -0x1000000, 0x40000, -0x40000},  // mean 2^24: shifted down twice by 3
      {100, 50, 51200, 25600},                     // mean 75: shifted up three times by 3
      {0, 0, 0, 0},                                // nothing to scale
      {INT32_MIN, INT32_MIN, -0x80000, -0x80000},  // the magnitudes' sum needs 33 bits
      {8192, 8192, 8192, 8192},                    // already in range
  };
  for (const Case& c : cases) {
    Fixed x = c.x, y = c.y;
    NormalizeVectorScale(x, y);
    EXPECT_EQ(x, c.expected_x) << c.x << "," << c.y;
    EXPECT_EQ(y, c.expected_y) << c.x << "," << c.y;
  }
  // Turns of any size are told apart by sign, whatever the vectors' lengths.
  EXPECT_GT(NormalizedDot(4, 0, 0x7FFF0000, 1), 0);
  EXPECT_LT(NormalizedDot(-3, 1, 0x7FFF0000, 0), 0);
}

TEST(FixedPointTest, SnapToMajorAxis) {
  EXPECT_EQ(SnapToMajorAxis(F(3.0), F(1.0)), (FixedPoint{kFixedOne, 0}));
  EXPECT_EQ(SnapToMajorAxis(F(-3.0), F(1.0)), (FixedPoint{-kFixedOne, 0}));
  EXPECT_EQ(SnapToMajorAxis(F(1.0), F(-3.0)), (FixedPoint{0, -kFixedOne}));
  EXPECT_EQ(SnapToMajorAxis(F(2.0), F(2.0)), (FixedPoint{0, kFixedOne}));  // ties pick y
  EXPECT_EQ(SnapToMajorAxis(0, 0), (FixedPoint{0, -kFixedOne}));
  EXPECT_EQ(SnapToMajorAxis(INT32_MIN, 0x7FFFFFFF), (FixedPoint{-kFixedOne, 0}));
}

TEST(FixedPointTest, WithinTolerance) {
  // t = 4.0 allows FixedMul(4.0, 4) = 16 units.
  EXPECT_TRUE(PointsWithinTolerance({0, 0}, {16, -16}, F(4.0)));
  EXPECT_FALSE(PointsWithinTolerance({0, 0}, {17, 0}, F(4.0)));
  EXPECT_FALSE(PointsWithinTolerance({0, 0}, {0, 17}, F(4.0)));
  // The difference of far-apart points does not wrap back into tolerance.
  EXPECT_FALSE(PointsWithinTolerance({INT32_MIN, 0}, {0x7FFFFFFF, 0}, F(4.0)));
}

}  // namespace
}  // namespace scryva
