#include "raster/image_mapping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scryva {
namespace {

Fixed F(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }

struct GridFitCase {
  const char* name;
  FixedMatrix matrix;
  FixedMatrix fitted;
};

TEST(ImageMappingTest, UprightImagesAreMovedOutToWholePixels) {
  const GridFitCase cases[] = {
      {"fractional sides grow outward", {F(30.72), 0, 0, F(30.72), F(13.33), F(15.68)},
       {F(32), 0, 0, F(32), F(13), F(15)}},
      {"flipped keeps its sign", {F(30.72), 0, 0, F(-30.72), F(13.33), F(46.4)},
       {F(32), 0, 0, F(-32), F(13), F(47)}},
      {"mirrored keeps its sign", {F(-10.5), 0, 0, F(4), F(20.25), F(2)},
       {F(-12), 0, 0, F(4), F(21), F(2)}},
      {"whole pixels stay", {F(8), 0, 0, F(8), F(3), F(4)}, {F(8), 0, 0, F(8), F(3), F(4)}},
      {"within 1/1000 pixel of an edge counts as on it", {F(8.0003), 0, 0, F(8), F(2.9998), 0},
       {F(8), 0, 0, F(8), F(3), 0}},
      {"thinner than a pixel covers one", {F(0.2), 0, 0, F(0.3), F(5.4), F(5.5)},
       {F(1), 0, 0, F(1), F(5), F(5)}},
      {"quarter turn", {0, F(10.5), F(-20.25), 0, F(30.5), F(1.25)},
       {0, F(11), F(-21), 0, F(31), F(1)}},
  };
  for (const GridFitCase& c : cases) {
    EXPECT_EQ(GridFitImageMatrix(c.matrix), c.fitted) << c.name;
  }
  // Turned images, and upright ones past the 16.16 range, keep their matrices.
  const FixedMatrix turned{F(7), F(7), F(-7), F(7), F(0.5), F(0.5)};
  EXPECT_EQ(GridFitImageMatrix(turned), turned);
  const FixedMatrix far{F(100), 0, 0, F(100), F(32700.5), 0};
  EXPECT_EQ(GridFitImageMatrix(far), far);
}

}  // namespace
}  // namespace scryva
