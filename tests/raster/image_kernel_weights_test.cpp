#include "raster/image_kernel_weights.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace scryva {
namespace {

TEST(ImageKernelWeightsTest, EveryPhaseRowSumsToOne) {
  for (int32_t mode = 0; mode <= 9; ++mode) {
    for (const Fixed scale : {6554, 19660, kFixedHalf, 52429, kFixedOne, 5 * kFixedHalf,
                              5 * kFixedOne}) {
      const ImageKernelChoice choice = ChooseImageKernel(mode, 2, scale, 0);
      const KernelWeightTable table = BuildKernelWeights(choice);
      ASSERT_EQ(table.taps, choice.tap_count);
      for (int32_t f = -table.phases / 2; f <= table.phases / 2; ++f) {
        int32_t sum = 0;
        for (int32_t i = 0; i < table.taps; ++i) sum += table.Row(f)[i];
        // Each weight rounds on its own: at most half a unit each.
        EXPECT_LE(std::abs(sum - 2048), (table.taps + 1) / 2)
            << "mode " << mode << " scale " << scale << " phase " << f;
      }
    }
  }
}

TEST(ImageKernelWeightsTest, KernelValuesAndBilinearRows) {
  const ImageKernelChoice tent = ChooseImageKernel(2, 0, kFixedOne, 0);
  EXPECT_EQ(EvaluateImageKernel(tent, kFixedHalf), kFixedHalf);
  EXPECT_EQ(EvaluateImageKernel(tent, -kFixedOne), 0);
  const ImageKernelChoice box = ChooseImageKernel(0, 0, kFixedOne, 0);
  EXPECT_EQ(EvaluateImageKernel(box, 0x8000), kFixedOne);
  EXPECT_EQ(EvaluateImageKernel(box, -0x8000), 0);
  ImageKernelChoice keys = ChooseImageKernel(3, 2, kFixedOne, 0);
  EXPECT_EQ(EvaluateImageKernel(keys, 0), kFixedOne);
  EXPECT_NEAR(EvaluateImageKernel(keys, kFixedOne), 0, 2);
  EXPECT_LT(EvaluateImageKernel(keys, 3 * kFixedHalf), 0);  // the negative lobe
  // Bilinear at 1.0 (taps -1 and 0, 32 phases): phase 0 takes the nearest pixel, a quarter
  // phase splits a quarter / three quarters.
  const KernelWeightTable table = BuildKernelWeights(tent);
  ASSERT_EQ(table.phases, 32);
  EXPECT_EQ(table.Row(0)[0], 0);
  EXPECT_EQ(table.Row(0)[1], 2048);
  EXPECT_EQ(table.Row(8)[0], 512);
  EXPECT_EQ(table.Row(8)[1], 1536);
  // A one-tap box at the half-pixel phase still reads its pixel instead of nothing.
  const KernelWeightTable nearest = BuildKernelWeights(box);
  EXPECT_EQ(nearest.Row(16)[0], 2048);
  EXPECT_EQ(nearest.Row(-16)[0], 2048);
  EXPECT_EQ(KernelPhaseCount(kFixedHalf), 16);
  EXPECT_EQ(KernelPhaseCount(1311), 2);
  EXPECT_EQ(KernelPhaseCount(6554), 4);
}

}  // namespace
}  // namespace scryva
