#include "runtime/line_intersection.h"

#include <gtest/gtest.h>

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }
FixedPoint P(double x, double y) { return {F(x), F(y)}; }

TEST(IntersectLinesTest, CrossingPoints) {
  EXPECT_EQ(IntersectLines(P(0, 0), P(10, 10), P(0, 10), P(10, 0)), P(5, 5));
  // The lines cross beyond both segments.
  EXPECT_EQ(IntersectLines(P(0, 0), P(1, 1), P(0, 10), P(1, 9)), P(5, 5));
  EXPECT_FALSE(IntersectLines(P(0, 0), P(10, 0), P(0, 1), P(10, 1)));  // parallel
  // Nearly parallel lines meet beyond the 16.16 range.
  EXPECT_FALSE(IntersectLines(P(0, 0), P(10, 0), P(0, 1), {F(10), F(1) - 1}));
}

TEST(IntersectLinesTest, CoordinatesSpreadOverTheWholeRange) {
  // Centring these on their mean needs more than 32 bits.
  const std::optional<FixedPoint> p =
      IntersectLines(P(-32000, -32000), P(32000, 32000), P(-32000, 32000), P(32000, -32000));
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->x, 0, 4);
  EXPECT_NEAR(p->y, 0, 4);
  const std::optional<FixedPoint> q = IntersectLines({INT32_MIN, 0}, {0x7FFFFFFF, 0},
                                                     {F(3.0), INT32_MIN}, {F(3.0), 0x7FFFFFFF});
  ASSERT_TRUE(q.has_value());
  // t has 16 fraction bits over a segment 2^32 units long: the point is good to about 1.0.
  EXPECT_NEAR(q->x, F(3.0), F(2.0));
  EXPECT_EQ(q->y, 0);
}

TEST(IntersectSegmentsTest, CrossingAndMissing) {
  EXPECT_EQ(IntersectSegments(P(0, 0), P(10, 10), P(0, 10), P(10, 0)), P(5, 5));
  EXPECT_FALSE(IntersectSegments(P(0, 0), P(1, 1), P(0, 10), P(1, 9)));  // lines cross later
  EXPECT_FALSE(IntersectSegments(P(0, 0), P(10, 0), P(5, 1), P(5, 9)));  // second stops short
  EXPECT_FALSE(IntersectSegments(P(0, 0), P(4, 4), P(0, 10), P(10, 0)));  // first stops short
}

TEST(IntersectSegmentsTest, SharedEndPointDependsOnDirection) {
  // p3 lies exactly on the first line and counts as non-negative; p4 below it is negative.
  EXPECT_EQ(IntersectSegments(P(0, 0), P(10, 0), P(10, 0), P(10, 10)), P(10, 0));
  // p4 on the other side is non-negative too: both on one side, no crossing.
  EXPECT_FALSE(IntersectSegments(P(0, 0), P(10, 0), P(10, 0), P(10, -10)));
}

}  // namespace
}  // namespace scryva
