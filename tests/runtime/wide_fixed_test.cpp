#include "runtime/wide_fixed.h"

#include <gtest/gtest.h>

#include <random>

namespace scryva {
namespace {

TEST(WideFixedTest, Normalize) {
  struct Case {
    WideFixed in, out;
  };
  const Case cases[] = {
      {{5, 0x18000}, {6, 0x8000}},
      {{0, -1}, {-1, 0xFFFF}},
      {{3, 0x1234}, {3, 0x1234}},
      {{7, INT32_MIN}, {7 - 0x8000, 0}},
      {{INT64_MAX, 0x10000}, {INT64_MIN, 0}},  // the integer part wraps
  };
  for (const Case& c : cases) {
    WideFixed v = c.in;
    WideFixedNormalize(v);
    EXPECT_EQ(v, c.out) << c.in.whole << " " << c.in.fraction;
  }
}

TEST(WideFixedTest, FromFixed) {
  EXPECT_EQ(WideFixedFromFixed(0x28000), (WideFixed{2, 0x8000}));
  EXPECT_EQ(WideFixedFromFixed(-0x8000), (WideFixed{-1, 0x8000}));
  EXPECT_EQ(WideFixedFromFixed(INT32_MIN), (WideFixed{-0x8000, 0}));
}

TEST(WideFixedTest, Add) {
  WideFixed a{1, 0x8000};
  WideFixedAdd(a, {2, 0x9000});
  EXPECT_EQ(a, (WideFixed{4, 0x1000}));
  WideFixed b{-1, 0xFFFF};
  WideFixedAdd(b, {0, 1});
  EXPECT_EQ(b, (WideFixed{0, 0}));
  // Fraction words that are not normalised add without wrapping at 32 bits.
  WideFixed c{0, 0x7FFFFFFF};
  WideFixedAdd(c, {0, 0x7FFFFFFF});
  EXPECT_EQ(c, (WideFixed{0xFFFF, 0xFFFE}));
}

TEST(WideFixedTest, CompareRoundCeil) {
  EXPECT_TRUE(WideFixedLessEqual({1, 5}, {1, 5}));
  EXPECT_TRUE(WideFixedLessEqual({1, 5}, {1, 6}));
  EXPECT_FALSE(WideFixedLessEqual({1, 6}, {1, 5}));
  EXPECT_TRUE(WideFixedLessEqual({-5, 0xFFFF}, {-4, 0}));
  EXPECT_FALSE(WideFixedLessEqual({INT64_MAX, 0}, {INT64_MIN, 0}));

  struct Case {
    WideFixed value;
    int64_t rounded, ceiling;
  };
  const Case cases[] = {
      {{2, 0x8000}, 2, 3},  // exactly one half rounds down
      {{2, 0x8001}, 3, 3},
      {{2, 0}, 2, 2},
      {{2, 1}, 2, 3},
      {{-1, 1}, -1, 0},
      {{-1, 0}, -1, -1},
      {{-1, 0x8000}, -1, 0},
      {{0, -1}, 0, 0},       // -1/65536, not normalised
      {{0, 0x28001}, 3, 3},  // 2.5000153, not normalised
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideFixedRound(c.value), c.rounded) << c.value.whole << " " << c.value.fraction;
    EXPECT_EQ(WideFixedCeil(c.value), c.ceiling) << c.value.whole << " " << c.value.fraction;
  }
}

TEST(WideFixedTest, Multiply) {
  struct Case {
    WideFixed a, b, product;
  };
  const Case cases[] = {
      {{2, 0x8000}, {3, 0x4000}, {8, 0x2000}},        // 2.5 x 3.25 = 8.125
      {{-1, 0x8000}, {2, 0}, {-1, 0}},                // -0.5 x 2 = -1
      {{-1, 0x8000}, {-1, 0x8000}, {0, 0x4000}},      // -0.5 x -0.5 = 0.25
      {{100000, 0x8000}, {1, 0x8000}, {150000, 0xC000}},  // cross terms past 2^31
      {{INT64_C(1) << 40, 0}, {INT64_C(1) << 30, 0}, {0, 0}},  // 2^70 wraps to 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideFixedProduct(c.a, c.b), c.product) << c.a.whole << " x " << c.b.whole;
  }
  WideFixed v{10, 0};
  WideFixedMulFixed(v, -0x4000);  // x -0.25
  EXPECT_EQ(v, (WideFixed{-3, 0x8000}));
}

// The product is the exact product of the two values, floored to a unit, for integer parts
// up to 2^23, whose cross terms with a fraction pass 2^31.
TEST(WideFixedTest, MultiplyIsExactToTheUnit) {
  __extension__ using Int128 = __int128;
  std::mt19937_64 rng(9);
  for (int i = 0; i < 100000; ++i) {
    const WideFixed a{static_cast<int64_t>(rng()) >> (40 + rng() % 23),
                      static_cast<int32_t>(rng() & 0xFFFF)};
    const WideFixed b{static_cast<int64_t>(rng()) >> (40 + rng() % 23),
                      static_cast<int32_t>(rng() & 0xFFFF)};
    const Int128 units = (Int128{a.whole} * 65536 + a.fraction) *
                         (Int128{b.whole} * 65536 + b.fraction);
    const Int128 floored = units >> 16;  // in units of 1/65536
    const WideFixed p = WideFixedProduct(a, b);
    EXPECT_EQ(Int128{p.whole} * 65536 + p.fraction, floored) << i;
    EXPECT_GE(p.fraction, 0);
    EXPECT_LE(p.fraction, 0xFFFF);
  }
}

}  // namespace
}  // namespace scryva
