#include "raster/image_kernel_choice.h"

#include <gtest/gtest.h>

namespace scryva {
namespace {

TEST(ImageKernelChoiceTest, KernelsAndTapsFollowModeAndScale) {
  struct Case {
    const char* name;
    int32_t mode, variant;
    Fixed scale;
    int32_t kernel, first, last, taps;
    Fixed v;
  };
  const Case cases[] = {
      // Bilinear at 1.0: two taps, the nearest pixel and the one before.
      {"tent at 1.0", 2, 0, kFixedOne, kKernelTent, -1, 0, 2, kFixedOne},
      // R = min(0.5 / 0.1, 16 x 0.5) = 5: a 10 x 10 box.
      {"mode 2 at 0.1", 2, 0, 6554, kKernelBox, -5, 4, 10, 6554},
      // R = min(2, max(4, 2) x 0.5) = 2.
      {"tent at 0.5", 2, 0, kFixedHalf, kKernelTent, -2, 1, 4, kFixedHalf},
      {"nearest box at 2.5", 0, 0, 5 * kFixedHalf, kKernelBox, 0, 0, 1, kFixedOne},
      {"mitchell above 4", 3, 2, 5 * kFixedOne, kKernelMitchellNetravali, -2, 1, 4, kFixedOne},
      {"b-spline variant 5", 4, 5, kFixedOne, kKernelCubicBSpline, -2, 1, 4, kFixedOne},
      {"sinc 3 at 1.0", 7, 0, kFixedOne, kKernelWindowedSinc3, -3, 2, 6, kFixedOne},
      {"sinc 4 at 0.8", 8, 0, 52429, kKernelWindowedSinc4, -5, 4, 10, 52429},
      {"unknown mode acts as 2", 42, 0, kFixedOne, kKernelTent, -1, 0, 2, kFixedOne},
  };
  for (const Case& c : cases) {
    const ImageKernelChoice k = ChooseImageKernel(c.mode, c.variant, c.scale, 0);
    EXPECT_EQ(k.kernel, c.kernel) << c.name;
    EXPECT_EQ(k.first_tap, c.first) << c.name;
    EXPECT_EQ(k.last_tap, c.last) << c.name;
    EXPECT_EQ(k.tap_count, c.taps) << c.name;
    EXPECT_NEAR(k.kernel_scale, c.v, 1) << c.name;
  }
  // The Keys parameter of mode 3 variant 2 at 1.0 is about -0.79, rounded to -0.8.
  EXPECT_EQ(ChooseImageKernel(3, 2, kFixedOne, 0).keys_a, -52424);
}

TEST(ImageKernelChoiceTest, ExtremeScalesKeepTheWindowBounded) {
  for (const Fixed scale : {0, -kFixedOne, 1, 100, INT32_MAX}) {
    for (int32_t mode = -1; mode <= 10; ++mode) {
      const ImageKernelChoice k = ChooseImageKernel(mode, mode, scale, 0);
      EXPECT_GE(k.tap_count, 1) << mode << " " << scale;
      EXPECT_LE(k.tap_count, 66) << mode << " " << scale;
      EXPECT_LE(k.effective_radius, 0x210000);
    }
  }
}

}  // namespace
}  // namespace scryva
