#include "platform/ui/geometry.h"
#include "platform/ui/messages.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace scryva::ui {
namespace {

int64_t Area(const Region& r) {
  int64_t area = 0;
  for (const Rect& rect : r.Rects()) area += int64_t{rect.Width()} * rect.Height();
  return area;
}

TEST(RegionTest, KeepsItsRectanglesDisjoint) {
  Region r(Rect{0, 0, 10, 10});
  r.Add({5, 5, 15, 15});
  EXPECT_EQ(Area(r), 100 + 100 - 25);
  for (size_t i = 0; i < r.Rects().size(); ++i) {
    for (size_t j = i + 1; j < r.Rects().size(); ++j) {
      EXPECT_TRUE(Intersect(r.Rects()[i], r.Rects()[j]).IsEmpty());
    }
  }
  EXPECT_EQ(r.Bounds(), (Rect{0, 0, 15, 15}));
  r.Subtract({2, 2, 4, 4});
  EXPECT_EQ(Area(r), 175 - 4);
  EXPECT_FALSE(r.Contains({3, 3}));
  EXPECT_TRUE(r.Contains({4, 3}));
  EXPECT_FALSE(r.Contains({12, 2}));
  r.IntersectWith({0, 0, 5, 5});
  EXPECT_EQ(Area(r), 25 - 4);
  r.Subtract({-100, -100, 100, 100});
  EXPECT_TRUE(r.IsEmpty());
  r.Add({3, 3, 3, 9});  // empty: adds nothing
  EXPECT_TRUE(r.IsEmpty());
}

TEST(RectTest, SizesAndMovesSaturateInsteadOfOverflowing) {
  const Rect wide{INT32_MIN, 0, INT32_MAX, 1};
  EXPECT_EQ(wide.Width(), INT32_MAX);
  EXPECT_EQ(wide.Offset(-5, 0).left, INT32_MIN);
  EXPECT_EQ(wide.Offset(5, 0).right, INT32_MAX);
  EXPECT_EQ(RectFromSize(INT32_MAX - 1, 0, 100, 100).right, INT32_MAX);
  EXPECT_EQ(RectFromSize(10, 10, -5, 3), (Rect{10, 10, 10, 13}));
  EXPECT_EQ(Intersect({0, 0, 5, 5}, {5, 0, 9, 5}), Rect{});
  EXPECT_EQ(Union({}, {1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(PointFromParam(MakePointParam({-3, 700})), (Point{-3, 700}));
}

}  // namespace
}  // namespace scryva::ui
