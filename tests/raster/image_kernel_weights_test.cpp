#include "raster/image_kernel_weights.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The kernels in double precision, for the comparison below.
double ReferenceKernel(const ImageKernelChoice& k, double x) {
  const double ax = std::fabs(x);
  const double pi = 3.14159265358979323846;
  auto sinc = [&](double t) { return t == 0 ? 1.0 : std::sin(pi * t) / (pi * t); };
  const double a = k.keys_a / 65536.0, b = 1.0 / 3, c = 1.0 / 3;
  switch (k.kernel) {
    case kKernelBox: return x > -0.5 && x <= 0.5 ? 1 : 0;
    case kKernelTent: return ax < 1 ? 1 - ax : 0;
    case kKernelKeysCubic:
      if (ax < 1) return (a + 2) * ax * ax * ax - (a + 3) * ax * ax + 1;
      return ax < 2 ? a * ax * ax * ax - 5 * a * ax * ax + 8 * a * ax - 4 * a : 0;
    case kKernelMitchellNetravali:
      if (ax < 1) {
        return ((12 - 9 * b - 6 * c) * ax * ax * ax + (12 * b + 6 * c - 18) * ax * ax + 6 - 2 * b) / 6;
      }
      return ax < 2 ? ((-b - 6 * c) * ax * ax * ax + (6 * b + 30 * c) * ax * ax +
                       (-12 * b - 48 * c) * ax + 8 * b + 24 * c) / 6
                    : 0;
    case kKernelCubicBSpline:
      if (ax < 1) return ax * ax * ax / 2 - ax * ax + 2.0 / 3;
      return ax < 2 ? (2 - ax) * (2 - ax) * (2 - ax) / 6 : 0;
    case kKernelWindowedSinc3: return ax < 3 ? sinc(x) * sinc(x / 3) : 0;
    case kKernelWindowedSinc4: return ax < 4 ? sinc(x) * sinc(x / 4) : 0;
    default: return 0;
  }
}

TEST(ImageKernelWeightsTest, EverySignedPhaseMatchesDirectEvaluation) {
  // Each row holds the weights of its own window (moved right for negative phases when the
  // tap count is even), so it must equal the kernel evaluated at the window's distances.
  for (int32_t mode = 0; mode <= 9; ++mode) {
    for (const Fixed scale : {6554, 19660, 30000, kFixedHalf, 52429, kFixedOne, 5 * kFixedHalf,
                              5 * kFixedOne}) {
      const ImageKernelChoice choice = ChooseImageKernel(mode, 2, scale, 0);
      const KernelWeightTable table = BuildKernelWeights(choice);
      const double v = std::min(1.0, choice.kernel_scale / 65536.0);
      for (int32_t f = -table.phases / 2; f <= table.phases / 2; ++f) {
        std::vector<double> weights(static_cast<size_t>(table.taps));
        double sum = 0;
        for (int32_t i = 0; i < table.taps; ++i) {
          const double x = (table.WindowStart(f) + i + double(f) / table.phases) * v;
          weights[static_cast<size_t>(i)] = ReferenceKernel(choice, x) * v;
          sum += weights[static_cast<size_t>(i)];
        }
        if (std::fabs(sum) < 1e-9) continue;  // a tie the table resolves to the nearest tap
        int32_t total = 0;
        for (int32_t i = 0; i < table.taps; ++i) {
          EXPECT_NEAR(table.Row(f)[i], weights[static_cast<size_t>(i)] / sum * 2048, 3.5)
              << "mode " << mode << " scale " << scale << " phase " << f << " tap " << i;
          total += table.Row(f)[i];
        }
        EXPECT_EQ(total, 2048) << "mode " << mode << " scale " << scale << " phase " << f;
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
  // Right of the centre the window starts at the pixel itself: three quarters on it.
  EXPECT_EQ(table.WindowStart(-8), 0);
  EXPECT_EQ(table.Row(-8)[0], 1536);
  EXPECT_EQ(table.Row(-8)[1], 512);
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
