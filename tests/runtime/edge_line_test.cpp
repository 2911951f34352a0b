#include "runtime/edge_line.h"

#include <gtest/gtest.h>

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

TEST(EdgeLineTest, SlopesAndInterpolation) {
  EdgeLine edge{F(0.0), F(0.0), F(4.0), F(2.0)};
  EXPECT_EQ(edge.Slope(), F(0.5));
  EXPECT_EQ(edge.InverseSlope(), F(2.0));
  EXPECT_EQ(EdgeYAtX(edge, F(2.0)), F(1.0));
  EXPECT_EQ(EdgeXAtY(edge, F(1.0)), F(2.0));
  EXPECT_EQ(EdgeYAtX(edge, F(-2.0)), F(-1.0));
}

TEST(EdgeLineTest, SlopesAreCachedUntilTheOwnerClearsThem) {
  EdgeLine edge{0, 0, F(4.0), F(2.0)};
  EXPECT_EQ(edge.Slope(), F(0.5));
  edge.y1 = F(8.0);
  EXPECT_EQ(edge.Slope(), F(0.5));  // still the cached value
  edge.slope_valid = false;
  EXPECT_EQ(edge.Slope(), F(2.0));
}

TEST(EdgeLineTest, DegenerateAndExtremeLinesSaturate) {
  EdgeLine vertical{F(3.0), 0, F(3.0), F(5.0)};
  EXPECT_EQ(vertical.Slope(), kFixedMax);
  EXPECT_EQ(vertical.InverseSlope(), 0);
  EXPECT_EQ(EdgeXAtY(vertical, F(2.0)), F(3.0));
  EdgeLine wide{INT32_MIN + 1, 0, 0x7FFFFFFF, 1};
  // The x difference saturates to kFixedMin instead of wrapping to a small positive value.
  EXPECT_EQ(wide.Slope(), 0);
  EXPECT_EQ(wide.InverseSlope(), kFixedMax);
}

}  // namespace
}  // namespace scryva
