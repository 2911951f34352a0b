#include "content/render/stroked_bounds.h"

#include <gtest/gtest.h>

#include "content/render/paint_alpha.h"

namespace scryva {
namespace {

constexpr Fixed kOne = kFixedOne;
constexpr FixedRect kClip{0, 0, 100 * kOne, 100 * kOne};

// A box starting `gap` units right of the clip's right edge.
FixedRect BoxRightOfClip(Fixed gap) { return {100 * kOne + gap, 0, 200 * kOne, 50 * kOne}; }

struct MarginCase {
  Fixed width;
  Fixed miter;
  Fixed reach;  // the margin the stroke must reach exactly
};

// A zero width counts as 6/65536: half of 6 x 10 is 30 with the default miter limit, half of
// 6 x 1.41421 (8) is 4 with a miter limit of 1.
TEST(StrokedBoundsTest, StrokeMarginReachesHalfWidthTimesMiterFactor) {
  const MarginCase cases[] = {{0, 10 * kOne, 30}, {0, kOne, 4}, {2 * kOne, 10 * kOne, 10 * kOne},
                              {2 * kOne, kOne, 92687}};
  for (const MarginCase& c : cases) {
    EXPECT_TRUE(StrokedBoundsIntersect(c.width, c.miter, kClip, BoxRightOfClip(c.reach - 1), true))
        << c.width << " " << c.miter;
    // The grown box then touches the clip's edge: touching is not overlapping.
    EXPECT_FALSE(StrokedBoundsIntersect(c.width, c.miter, kClip, BoxRightOfClip(c.reach), true))
        << c.width << " " << c.miter;
  }
}

TEST(StrokedBoundsTest, FillsNeedPositiveOverlap) {
  EXPECT_FALSE(StrokedBoundsIntersect(kOne, 10 * kOne, kClip, BoxRightOfClip(0), false));
  EXPECT_TRUE(StrokedBoundsIntersect(kOne, 10 * kOne, kClip, BoxRightOfClip(-1), false));
  // An empty box or clip shows nothing.
  EXPECT_FALSE(StrokedBoundsIntersect(kOne, 10 * kOne, kClip, {5 * kOne, 5 * kOne, 5 * kOne,
                                                                9 * kOne}, false));
  EXPECT_FALSE(StrokedBoundsIntersect(kOne, 10 * kOne, FixedRect{}, {0, 0, kOne, kOne}, false));
}

TEST(StrokedBoundsTest, OverflowingMarginUsesTheWholeWidth) {
  const Fixed width = 20000 * kOne;
  EXPECT_TRUE(StrokedBoundsIntersect(width, 10 * kOne, kClip, BoxRightOfClip(width - 1), true));
  EXPECT_FALSE(StrokedBoundsIntersect(width, 10 * kOne, kClip, BoxRightOfClip(width), true));
}

TEST(StrokedBoundsTest, RangeMatrixThatCannotBeInvertedHidesTheBox) {
  const FixedMatrix singular{kOne, 0, kOne, 0, 0, 0};
  const FixedRect box{10 * kOne, 10 * kOne, 20 * kOne, 20 * kOne};
  EXPECT_FALSE(BoxMayTouchClip(kIdentityMatrix, true, kClip, singular, kOne, 10 * kOne, box,
                               false));
  EXPECT_FALSE(BoxMayTouchClip(singular, true, kClip, kIdentityMatrix, kOne, 10 * kOne, box,
                               false));
  // An unbounded clip or a state without inverse answers visible at once.
  const FixedRect unbounded{static_cast<Fixed>(0x80000001), static_cast<Fixed>(0x80000001),
                            0x7FFFFFFF, 0x7FFFFFFF};
  EXPECT_TRUE(BoxMayTouchClip(kIdentityMatrix, true, unbounded, singular, kOne, 10 * kOne, box,
                              false));
  EXPECT_TRUE(BoxMayTouchClip(kIdentityMatrix, false, kClip, singular, kOne, 10 * kOne, box,
                              false));
  // A range moved by 100 units right carries the clip 100 units left.
  const FixedMatrix moved{kOne, 0, 0, kOne, 100 * kOne, 0};
  EXPECT_FALSE(BoxMayTouchClip(kIdentityMatrix, true, kClip, moved, kOne, 10 * kOne, box, false));
  const FixedRect left_box{-60 * kOne, 10 * kOne, -50 * kOne, 20 * kOne};
  EXPECT_TRUE(BoxMayTouchClip(kIdentityMatrix, true, kClip, moved, kOne, 10 * kOne, left_box,
                              false));
}

TEST(PaintAlphaTest, AlphaBytesAreClampedNotWrapped) {
  struct Case {
    Fixed alpha;
    int byte;
  };
  const Case cases[] = {{kOne, 255}, {kOne / 2, 127}, {0, 0}, {kOne + kOne / 2, 255},
                        {-kOne / 2, 0}, {0x7FFFFFFF, 255}};
  for (const Case& c : cases) EXPECT_EQ(AlphaByte(c.alpha), c.byte) << c.alpha;
  EXPECT_EQ(ClampAlpha(3 * kOne), kOne);
}

}  // namespace
}  // namespace scryva
