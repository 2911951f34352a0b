// The pixel size a page is measured to, for boxes at the edges of what 16.16 numbers hold.

#include <gtest/gtest.h>

#include "viewer/paint/page_drawing.h"

namespace scryva {
namespace {

struct BoxCase {
  const char* name;
  FixedRect box;
  int32_t rotation;
  double pixels_per_point;
  int32_t width;
  int32_t height;
};

constexpr Fixed kMaxCoordinate = 0x7FFF0000;  // 32,767

const BoxCase kCases[] = {
    {"letter at 96 dpi", {0, 0, 612 << 16, 792 << 16}, 0, 96.0 / 72, 816, 1056},
    {"letter turned", {0, 0, 612 << 16, 792 << 16}, 90, 96.0 / 72, 1056, 816},
    // Sides wider than 32,768 units: their difference does not fit 32 bits.
    {"wider than the number range", {-(1 << 16), 0, kMaxCoordinate, 100 << 16}, 0, 0.01, 328, 1},
    {"taller than the number range", {0, -kMaxCoordinate, 100 << 16, kMaxCoordinate}, 0, 0.01, 1,
     656},
    {"whole range turned", {-kMaxCoordinate, -kMaxCoordinate, kMaxCoordinate, kMaxCoordinate}, 270,
     0.001, 66, 66},
};

TEST(MeasurePageTest, SidesAreThoseOfTheBoxAtTheScale) {
  for (const BoxCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const PagePixelFrame frame = MeasurePage(c.box, c.rotation, c.pixels_per_point, 1.0);
    EXPECT_EQ(frame.width, c.width);
    EXPECT_EQ(frame.height, c.height);
  }
}

}  // namespace
}  // namespace scryva
