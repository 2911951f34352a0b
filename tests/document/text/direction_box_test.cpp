// Boxes in the text direction: turns, joins of lines and runs.

#include <gtest/gtest.h>

#include "document/text/direction_box.h"

namespace scryva {
namespace {

constexpr Fixed k07 = 45875;  // 0.7

DirectionBox Box(Fixed dx, Fixed dy, double along_low, double along_high, double across_low,
                 double across_high, bool free) {
  DirectionBox b;
  b.flags = free ? DirectionBox::kFreeFlag : 0;
  b.dx = dx;
  b.dy = dy;
  b.along_low = static_cast<Fixed>(along_low * 65536);
  b.along_high = static_cast<Fixed>(along_high * 65536);
  b.across_low = static_cast<Fixed>(across_low * 65536);
  b.across_high = static_cast<Fixed>(across_high * 65536);
  return b;
}

TEST(DirectionBoxTest, TurnBetween) {
  struct Case {
    Fixed bx, by;
    bool first_free;
    int32_t code;
  };
  const Case cases[] = {
      {kFixedOne, 0, false, 1},  {0, kFixedOne, true, 2},    {0, kFixedOne, false, 32},
      {-kFixedOne, 0, true, 4},  {-kFixedOne, 0, false, 32}, {0, -kFixedOne, true, 8},
      {k07, k07, true, 16},      {k07, k07, false, 32},
  };
  for (const Case& c : cases) {
    const DirectionBox a = Box(kFixedOne, 0, 0, 1, 0, 1, c.first_free);
    const DirectionBox b = Box(c.bx, c.by, 0, 1, 0, 1, false);
    EXPECT_EQ(DirectionBox::TurnBetween(a, b), c.code) << c.bx << " " << c.by;
  }
  DirectionBox empty;
  EXPECT_EQ(DirectionBox::TurnBetween(empty, Box(kFixedOne, 0, 0, 1, 0, 1, true)), 32);
}

TEST(DirectionBoxTest, TurnsComposeBack) {
  const DirectionBox b = Box(kFixedOne, 0, 2, 5, -1, 3, false);
  const DirectionBox quarter_then_three = DirectionBox::Turn(DirectionBox::Turn(b, 2), 8);
  const DirectionBox half_twice = DirectionBox::Turn(DirectionBox::Turn(b, 4), 4);
  for (const DirectionBox& r : {quarter_then_three, half_twice}) {
    EXPECT_EQ(r.dx, b.dx);
    EXPECT_EQ(r.dy, b.dy);
    EXPECT_EQ(r.along_low, b.along_low);
    EXPECT_EQ(r.along_high, b.along_high);
    EXPECT_EQ(r.across_low, b.across_low);
    EXPECT_EQ(r.across_high, b.across_high);
  }
  const DirectionBox q = DirectionBox::Turn(b, 2);
  EXPECT_EQ(q.dx, 0);
  EXPECT_EQ(q.dy, kFixedOne);
  EXPECT_EQ(q.along_low, -1 * 65536);
  EXPECT_EQ(q.across_low, -5 * 65536);
  EXPECT_TRUE(DirectionBox::Turn(b, 32).IsEmpty());
}

TEST(DirectionBoxTest, JoinOfAFixedLine) {
  const DirectionBox line = Box(kFixedOne, 0, 0, 100, 0, 10, false);
  EXPECT_TRUE(DirectionBox::Join(line, Box(kFixedOne, 0, -20, -5, 0, 10, false)).IsEmpty());
  const DirectionBox joined = DirectionBox::Join(line, Box(kFixedOne, 0, -1, 50, 0, 10, false));
  ASSERT_FALSE(joined.IsEmpty());
  EXPECT_EQ(joined.along_low, -1 * 65536);
  EXPECT_EQ(joined.along_high, 100 * 65536);
  // A run across the line (a quarter turn of a fixed box) does not merge.
  EXPECT_TRUE(DirectionBox::Join(line, Box(0, kFixedOne, 0, 10, 0, 10, false)).IsEmpty());
}

TEST(DirectionBoxTest, JoinOfTwoFreeGlyphs) {
  const DirectionBox line = Box(kFixedOne, 0, 0, 10, 0, 10, true);
  const DirectionBox right = DirectionBox::Join(line, Box(kFixedOne, 0, 12, 22, 0, 10, true));
  ASSERT_FALSE(right.IsEmpty());
  EXPECT_FALSE(right.IsFree());
  EXPECT_EQ(right.dx, kFixedOne);
  EXPECT_EQ(right.along_high, 22 * 65536);
  const DirectionBox left = DirectionBox::Join(line, Box(kFixedOne, 0, -12, -2, 0, 10, true));
  ASSERT_FALSE(left.IsEmpty());
  EXPECT_FALSE(left.IsFree());
  EXPECT_EQ(left.dx, -kFixedOne);
  EXPECT_EQ(left.along_low, -10 * 65536);
  EXPECT_EQ(left.along_high, 12 * 65536);
  // A glyph below another: the line turns to run downwards along its across axis.
  const DirectionBox below = DirectionBox::Join(line, Box(kFixedOne, 0, 0, 10, -12, -2, true));
  ASSERT_FALSE(below.IsEmpty());
  EXPECT_EQ(below.dy, -kFixedOne);
}

TEST(DirectionBoxTest, CjkJoinTurnsAFixedRunWithinTwiceTheHeight) {
  const DirectionBox line = Box(kFixedOne, 0, 0, 30, 0, 10, false);
  // A run written downwards (direction (0, -1)) right of the line: Join refuses it, JoinCjk
  // frees it, turns it into the line's frame and takes it.
  DirectionBox run = Box(0, -kFixedOne, -10, 0, 32, 40, false);
  EXPECT_TRUE(DirectionBox::Join(line, run).IsEmpty());
  const DirectionBox joined = DirectionBox::JoinCjk(line, run);
  ASSERT_FALSE(joined.IsEmpty());
  EXPECT_EQ(joined.along_high, 40 * 65536);
  EXPECT_EQ(run.dx, kFixedOne);
  EXPECT_EQ(run.along_low, 32 * 65536);
  EXPECT_EQ(run.across_high, 10 * 65536);
  // The same run far below the line would make it more than twice as tall.
  DirectionBox far = Box(0, -kFixedOne, 20, 30, 32, 40, false);
  EXPECT_TRUE(DirectionBox::JoinCjk(line, far).IsEmpty());
}

TEST(DirectionBoxTest, FarOffBoxesDoNotWrap) {
  // Extents near the 16.16 limits: 64-bit arithmetic keeps the backward test right.
  const DirectionBox line = Box(kFixedOne, 0, -32000, 32000, 0, 10, false);
  const DirectionBox run = Box(kFixedOne, 0, -32760, 32760, 0, 10, false);
  EXPECT_FALSE(DirectionBox::Join(line, run).IsEmpty());
}

}  // namespace
}  // namespace scryva
