#include "colour/icc/color_matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scryva {
namespace {

ColorMatrix FromDoubles(const double (&rows)[3][4]) {
  ColorMatrix matrix;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) matrix.m[r][c] = static_cast<Fixed>(std::lround(rows[r][c] * 65536));
  }
  return matrix;
}

TEST(ColorMatrixTest, InvertsBothSignsOfDeterminantAndRefusesSingular) {
  struct Case {
    double rows[3][4];
    double determinant;
    bool invertible;
  };
  const Case cases[] = {
      {{{0.5, 0, 0, 0.25}, {0, 1, 0, 0}, {0, 0, 1, -1}}, 0.5, true},
      {{{-0.5, 0, 0, 0.25}, {0, 0, 1, 0}, {0, -1, 0, 2}}, -0.5, true},
      {{{0.8, 0.1, 0.3, 0}, {0.2, 0.9, 0.1, 0}, {0.1, 0.2, 0.7, 0.1}}, 0.46, true},
      {{{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 1, 1, 0}}, 0, false},
      // Invertible in exact arithmetic, but the inverse's terms pass 16.16.
      {{{0.0001, 0, 0, 0}, {0, 0.0001, 0, 0}, {0, 0, 1, 0}}, 0, false},
  };
  for (const Case& c : cases) {
    ColorMatrix matrix = FromDoubles(c.rows);
    EXPECT_NEAR(matrix.Determinant() / 65536.0, c.determinant, 1e-3);
    const ColorMatrix original = matrix;
    ASSERT_EQ(matrix.Invert(), c.invertible) << c.determinant;
    if (!c.invertible) {
      EXPECT_EQ(matrix, original);
      continue;
    }
    // The inverse undoes the matrix, offsets included.
    for (const Fixed probe : {0, 0x4000, kFixedOne}) {
      Fixed x = probe, y = kFixedOne - probe, z = 0x3000;
      original.Apply(x, y, z);
      matrix.Apply(x, y, z);
      EXPECT_NEAR(x, probe, 8);
      EXPECT_NEAR(y, kFixedOne - probe, 8);
      EXPECT_NEAR(z, 0x3000, 8);
    }
  }
}

TEST(ColorMatrixTest, MultiplyAppliesTheArgumentFirst) {
  // A scaling by 2 after the black-point form (t, offsets 1 - t): white stays at 2.0 and
  // the offsets go through the scaling.
  const double t = 0.75;
  ColorMatrix scale = ColorMatrix::Diagonal(2 * kFixedOne, 2 * kFixedOne, 2 * kFixedOne);
  const ColorMatrix black =
      FromDoubles({{t, 0, 0, 1 - t}, {0, t, 0, 1 - t}, {0, 0, t, 1 - t}});
  ASSERT_TRUE(scale.Multiply(black));
  EXPECT_EQ(scale.m[0][0], static_cast<Fixed>(2 * t * 65536));
  Fixed x = kFixedOne, y = kFixedOne, z = kFixedOne;
  scale.Apply(x, y, z);
  EXPECT_EQ(x, 2 * kFixedOne);
  EXPECT_EQ(scale.m[1][3], 2 * static_cast<Fixed>((1 - t) * 65536));

  ColorMatrix huge = ColorMatrix::Diagonal(0x7FFF0000, kFixedOne, kFixedOne);
  EXPECT_FALSE(huge.Multiply(ColorMatrix::Diagonal(4 * kFixedOne, kFixedOne, kFixedOne)));
}

// Apply wraps its sums instead of overflowing (the sanitizer build traps signed overflow).
TEST(ColorMatrixTest, ApplyWrapsLargeSums) {
  const ColorMatrix matrix = FromDoubles({{30000, 30000, 0, 30000}, {0, 1, 0, 0}, {0, 0, 1, 0}});
  Fixed x = 0x10000, y = 0x10000, z = 0;
  matrix.Apply(x, y, z);
  EXPECT_EQ(static_cast<uint32_t>(x), static_cast<uint32_t>(uint64_t{90000} << 16));
}

TEST(ColorMatrixTest, NormalisesWithinTolerance) {
  const Fixed white[3] = {63190, 65536, 54061};
  // `off` is how far the factor that maps each row onto the white lies from 1.0.
  for (const double off : {0.019, -0.019, 0.03, -0.03}) {
    ColorMatrix matrix;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        matrix.m[r][c] = static_cast<Fixed>(std::lround(white[r] / (1 + off) / 3));
      }
    }
    const ColorMatrix before = matrix;
    const bool changed = NormalizeColorantMatrix(matrix, white[0], white[1], white[2], 1310);
    EXPECT_EQ(changed, std::fabs(off) < 0.025) << off;
    for (int r = 0; r < 3; ++r) {
      const int64_t sum = int64_t{matrix.m[r][0]} + matrix.m[r][1] + matrix.m[r][2];
      if (changed) {
        EXPECT_NEAR(sum, white[r], 3) << off;
      } else {
        EXPECT_EQ(matrix, before);
      }
    }
  }
}

TEST(ColorMatrixTest, BradfordMatchesThePublishedMatrix) {
  const Fixed d65[3] = {62289, 65536, 71372};  // 0.9505, 1.0, 1.0891
  const Fixed d50[3] = {63190, 65536, 54061};  // 0.9642, 1.0, 0.8249
  ColorMatrix adaptation;
  ASSERT_TRUE(BradfordAdaptation(adaptation, d65, d50));
  const double published[3][3] = {{1.0478112, 0.0228866, -0.0501270},
                                  {0.0295424, 0.9904844, -0.0170491},
                                  {-0.0092345, 0.0150436, 0.7521316}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(adaptation.m[r][c] / 65536.0, published[r][c], 1e-3);
  }
  Fixed x = d65[0], y = d65[1], z = d65[2];
  adaptation.Apply(x, y, z);
  EXPECT_NEAR(x, d50[0], 8);
  EXPECT_NEAR(y, d50[1], 8);
  EXPECT_NEAR(z, d50[2], 8);

  ColorMatrix same;
  ASSERT_TRUE(BradfordAdaptation(same, d50, d50));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(same.m[r][c], r == c ? kFixedOne : 0, 4);
  }
  const Fixed black[3] = {0, 0, 0};
  EXPECT_FALSE(BradfordAdaptation(same, black, d50));
}

}  // namespace
}  // namespace scryva
