#include "fonts/hinting/truetype_scaling.h"

#include <gtest/gtest.h>

namespace scryva {
namespace {

TEST(TrueTypeScalingTest, ScalerKinds) {
  // 12 pixels per em at 2048 units: the exact shift (384 x + 512) >> 10.
  const Scaler twelve = MakeScaler(12 << 16, 2048 << 16);
  EXPECT_EQ(twelve.kind, kScalerShift);
  EXPECT_EQ(twelve.multiplier, 384);
  EXPECT_EQ(twelve.shift, 10);
  for (int32_t x : {0, 1, 2, 3, -3, 1000, -1000, 2047}) {
    EXPECT_EQ(ScaleValue(twelve, x), (384 * x + 512) >> 10) << x;
  }
  // 10 pixels at 1000 units divides, rounding half away from zero.
  const Scaler ten = MakeScaler(10 << 16, 1000 << 16);
  EXPECT_EQ(ten.kind, kScalerDivide);
  EXPECT_EQ(ScaleValue(ten, 1000), 640);
  EXPECT_EQ(ScaleValue(ten, -1000), -640);
  EXPECT_EQ(ScaleValue(ten, 25), 16);    // 16.0
  EXPECT_EQ(ScaleValue(ten, -3), -2);    // -1.92
  // Large sizes multiply.
  const Scaler large = MakeScaler(1023 << 16, 1000 << 16);
  EXPECT_EQ(large.kind, kScalerMultiply);
  EXPECT_NEAR(ScaleValue(large, 1000), 1023 * 64, 1);
  // Rescaling font units with six fraction bits agrees with scaling the units.
  for (const Scaler& s : {twelve, ten, large}) {
    int32_t six_bits = 1000 * 64, out = 0;
    RescaleValues(s, &six_bits, &out, 1);
    EXPECT_NEAR(out, ScaleValue(s, 1000), 1);
  }
}

TEST(TrueTypeScalingTest, SizeFromTheHintingMatrix) {
  // Upright (y down): the size matrix keeps it; y up: its b and d are negated.
  const TrueTypeSize upright = MakeTrueTypeSize({48 << 16, 0, 0, -(48 << 16), 0, 0}, 2048, false);
  EXPECT_TRUE(upright.upright);
  EXPECT_EQ(upright.x_ppem, 48 << 16);
  EXPECT_EQ(upright.y_ppem, 48 << 16);
  EXPECT_TRUE(upright.transform_after);
  const TrueTypeSize up = MakeTrueTypeSize({48 << 16, 0, 0, 48 << 16, 0, 0}, 2048, false);
  EXPECT_FALSE(up.upright);
  EXPECT_EQ(up.size_matrix.d, -(48 << 16));
  EXPECT_EQ(up.integer_ppem, 48);
  // Forced integer ppem: 12.5 hints as 13 while the exact value is kept for the final map.
  const TrueTypeSize half = MakeTrueTypeSize({12 << 16 | 0x8000, 0, 0, 12 << 16 | 0x8000, 0, 0}, 2048, true);
  EXPECT_EQ(half.x_ppem, 13 << 16);
  EXPECT_EQ(half.x_ppem_exact, 12 << 16 | 0x8000);
  EXPECT_EQ(ScaleValue(half.x_scaler, 2048), 13 * 64);
  // Unequal axes: the smaller over the larger.
  const TrueTypeSize wide = MakeTrueTypeSize({10 << 16, 0, 0, 20 << 16, 0, 0}, 1000, false);
  EXPECT_EQ(wide.x_ratio, 0x8000);
  EXPECT_EQ(wide.y_ratio, kFixedOne);
  EXPECT_FALSE(wide.square_pixels);
  EXPECT_EQ(wide.integer_ppem, 20);
}

}  // namespace
}  // namespace scryva
