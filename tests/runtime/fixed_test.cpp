#include "runtime/fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }
double ToDouble(Fixed v) { return v / 65536.0; }

// Random operands spread over every magnitude: a random word shifted right by a random amount.
Fixed RandomFixed(std::mt19937& rng) {
  const auto bits = static_cast<uint32_t>(rng());
  const auto value = static_cast<int32_t>(bits >> (rng() % 32));
  return (rng() & 1) ? -value : value;
}

TEST(FixedMulTest, RoundsTowardMinusInfinityAndWraps) {
  struct Case {
    Fixed a, b, expected;
  };
  const Case cases[] = {
      {F(1.5), F(2.0), F(3.0)},
      {F(-1.5), F(2.0), F(-3.0)},
      {-1, 1, -1},                    // -1/65536 x 1/65536 floors to -1 unit
      {1, 1, 0},
      {0x7FFFFFFF, 0x20000, -2},      // wraps instead of saturating
      {INT32_MIN, INT32_MIN, 0},      // 2^62 >> 16 = 2^46: low 32 bits are 0
      {F(0.5), kFixedOneThird, 10922},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixedMul(c.a, c.b), c.expected) << c.a << " x " << c.b;
  }
}

TEST(FixedDivTest, Examples) {
  struct Case {
    Fixed a, b, expected;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, F(-3.0), 0},
      {-0x10000, 0, kFixedMax},      // division by zero saturates positive whatever a's sign
      {0x10000, 0, kFixedMax},
      {INT32_MIN, 0x10000, kFixedMin},  // 0x80000000 counts as -0x7FFFFFFF
      {0x10000, 1, kFixedMax},
      {-0x10000, 1, kFixedMin},
      {1, 0x7FFFFFFF, 0},
      {F(3.0), F(7.0), 28086},
      {F(1.0), F(3.0), 21845},
      {F(-1.0), F(3.0), -21845},     // truncated toward zero, not floored
      {F(1.0), F(-3.0), -21845},
      {F(-6.0), F(-2.0), F(3.0)},
      {0x40000000, 0x8000, kFixedMax},  // 16384.0 / 0.5 does not fit
      {0x3FFFFFFF, 0x8000, 0x7FFFFFFE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixedDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
  }
}

// The 64-bit form agrees with FixedDiv wherever both operands fit 32 bits, and keeps its
// precision beyond them: a pixel count << 16 of a wide window over a scale.
TEST(FixedDivTest, SixtyFourBitOperands) {
  for (const Fixed a : {0, 1, -1, F(3.0), F(-6.0), 0x40000000, kFixedMax, kFixedMin}) {
    for (const Fixed b : {0, 1, -1, F(3.0), F(-2.0), 0x8000, kFixedMax}) {
      EXPECT_EQ(FixedDiv64(a, b), FixedDiv(a, b)) << a << " / " << b;
    }
  }
  EXPECT_EQ(FixedDiv64(int64_t{40000} << 16, F(4.0)), F(10000.0));
  EXPECT_EQ(FixedDiv64(int64_t{1} << 40, F(1.0)), kFixedMax);
  EXPECT_EQ(FixedDiv64(-(int64_t{1} << 40), F(1.0)), kFixedMin);
  EXPECT_EQ(FixedDiv64(int64_t{227} << 16, int64_t{612} << 16), 24308);
}

// FixedDiv against the quotient computed in double precision, and FixedDivOverflows against
// FixedDiv's saturation, over random operands of every magnitude.
TEST(FixedDivTest, MatchesTruncatedQuotientAndOverflowTest) {
  std::mt19937 rng(20240611);
  int saturated = 0;
  for (int i = 0; i < 200000; ++i) {
    const Fixed a = RandomFixed(rng);
    const Fixed b = RandomFixed(rng);
    if (a == 0 || b == 0) continue;
    const double dividend = a == INT32_MIN ? -2147483647.0 : a;
    const double exact = dividend / b * 65536.0;
    const Fixed q = FixedDiv(a, b);
    if (std::fabs(exact) >= 2147483648.0) {
      ++saturated;
      EXPECT_EQ(q, exact > 0 ? kFixedMax : kFixedMin) << a << " / " << b;
      EXPECT_TRUE(FixedDivOverflows(a, b)) << a << " / " << b;
    } else {
      // The double quotient is rounded; its truncation may sit one unit off an exact integer.
      EXPECT_LE(std::fabs(q - std::trunc(exact)), 1.0) << a << " / " << b;
      if (std::fabs(exact) < 2147483647.0) {
        EXPECT_FALSE(FixedDivOverflows(a, b)) << a << " / " << b;
      }
    }
  }
  EXPECT_GT(saturated, 1000);  // both paths were exercised
}

TEST(FixedDivTest, OverflowTestEdges) {
  EXPECT_FALSE(FixedDivOverflows(0, 0));
  EXPECT_TRUE(FixedDivOverflows(1, 0));
  // 0x7FFF.0000 / 1.0 fits; 0x4000.0000 / 0.5 reaches 2^31 and does not.
  EXPECT_FALSE(FixedDivOverflows(0x7FFF0000, kFixedOne));
  EXPECT_TRUE(FixedDivOverflows(0x40000000, kFixedHalf));
  EXPECT_FALSE(FixedDivOverflows(0x3FFFFFFF, kFixedHalf));
  EXPECT_TRUE(FixedDivOverflows(kFixedOne, 1));
  EXPECT_TRUE(FixedDivOverflows(kFixedOne, 2));  // exactly 2^31
  EXPECT_FALSE(FixedDivOverflows(kFixedOne, 3));
}

TEST(FixedMulCheckedTest, TruncatesMagnitudesAndFlagsOverflow) {
  struct Case {
    Fixed a, b, expected;
    bool overflow;
  };
  const Case cases[] = {
      {F(2.0), F(3.0), F(6.0), false},
      {-1, 1, 0, false},  // truncated toward zero, unlike FixedMul
      {F(-1.5), F(2.5), F(-3.75), false},
      {F(200.0), F(200.0), kFixedMax, true},
      {F(-200.0), F(200.0), kFixedMin, true},
      {F(181.0), F(181.0), F(32761.0), false},
      {0x7FFFFFFF, kFixedOne, 0x7FFFFFFF, false},
      {INT32_MIN, kFixedOne, kFixedMin, false},  // 0x80000000 counts as -0x7FFFFFFF
      // The integer parts' product (0x7FFF x 1) is small, the whole product is not.
      {0x7FFF0000, 0x10003, kFixedMax, true},
      {0x7FFF0000, 0x10002, 0x7FFFFFFE, false},
  };
  for (const Case& c : cases) {
    bool overflow = false;
    EXPECT_EQ(FixedMulChecked(c.a, c.b, overflow), c.expected) << c.a << " x " << c.b;
    EXPECT_EQ(overflow, c.overflow) << c.a << " x " << c.b;
  }
  bool sticky = true;
  FixedMulChecked(F(1.0), F(1.0), sticky);
  EXPECT_TRUE(sticky) << "the flag is never cleared";
}

TEST(FixedDeterminantTest, Examples) {
  EXPECT_EQ(FixedDeterminant(F(2.0), F(1.0), F(3.0), F(4.0)), F(5.0));
  EXPECT_EQ(FixedDeterminant(F(200.0), 0, 0, F(200.0)), kFixedMax);
  // Both products fit but the difference wraps.
  EXPECT_EQ(FixedDeterminant(F(30000.0), F(-30000.0), F(1.0), F(1.0)),
            static_cast<Fixed>(60000u << 16));
}

TEST(HighestBitIndexTest, Examples) {
  EXPECT_EQ(HighestBitIndex(0), 0);
  EXPECT_EQ(HighestBitIndex(1), 0);
  EXPECT_EQ(HighestBitIndex(2), 1);
  EXPECT_EQ(HighestBitIndex(0x10000), 16);
  EXPECT_EQ(HighestBitIndex(0xFFFFFFFF), 31);
}

TEST(FixedAddTest, CheckedAndSaturated) {
  struct Case {
    Fixed a, b, wrapped;
    bool overflow;
    Fixed saturated;
  };
  const Case cases[] = {
      {1, 2, 3, false, 3},
      {0x7FFFFFFF, 1, INT32_MIN, true, kFixedMax},
      {-0x7FFFFFFF, -2, 0x7FFFFFFF, true, kFixedMin},  // never 0x80000000
      {-0x7FFFFFFF, -1, INT32_MIN, false, INT32_MIN},  // exact, so no clamp
      {INT32_MIN, INT32_MIN, 0, true, kFixedMin},      // wraps to 0, still an overflow
      {0x7FFFFFFF, INT32_MIN, -1, false, -1},
  };
  for (const Case& c : cases) {
    bool overflow = false;
    EXPECT_EQ(FixedAddChecked(c.a, c.b, overflow), c.wrapped) << c.a << " + " << c.b;
    EXPECT_EQ(overflow, c.overflow) << c.a << " + " << c.b;
    EXPECT_EQ(FixedAddSaturated(c.a, c.b), c.saturated) << c.a << " + " << c.b;
  }
}

TEST(FixedSubSaturatedTest, Examples) {
  EXPECT_EQ(FixedSubSaturated(F(5.0), F(7.0)), F(-2.0));
  EXPECT_EQ(FixedSubSaturated(0, INT32_MIN), kFixedMax);
  EXPECT_EQ(FixedSubSaturated(-2, 0x7FFFFFFF), kFixedMin);
  EXPECT_EQ(FixedSubSaturated(0x7FFFFFFF, -1), kFixedMax);
  EXPECT_EQ(FixedSubSaturated(-1, 0x7FFFFFFF), INT32_MIN);  // exact
}

TEST(AddInt64SaturatedTest, Examples) {
  EXPECT_EQ(AddInt64Saturated(5, -7), -2);
  EXPECT_EQ(AddInt64Saturated(INT64_MAX, 1), INT64_MAX);
  EXPECT_EQ(AddInt64Saturated(INT64_MIN, -1), INT64_MIN);
  EXPECT_EQ(AddInt64Saturated(INT64_MIN, INT64_MAX), -1);
}

TEST(IntegerConversionTest, TwoClampingRules) {
  struct Case {
    int32_t n;
    Fixed saturated;  // IntToFixedSaturated: symmetric clamps
    Fixed clamped;    // IntegerToFixedClamped: the value accessors' rule
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, F(1.0), F(1.0)},
      {-1, F(-1.0), F(-1.0)},
      {0x7FFF, 0x7FFF0000, 0x7FFF0000},
      {-0x7FFF, -0x7FFF0000, -0x7FFF0000},
      {0x8000, kFixedMax, 0x7FFF0000},
      {-0x8000, kFixedMin, INT32_MIN},
      {-0x8001, kFixedMin, INT32_MIN},
      {INT32_MAX, kFixedMax, 0x7FFF0000},
      {INT32_MIN, kFixedMin, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntToFixedSaturated(c.n), c.saturated) << c.n;
    EXPECT_EQ(IntegerToFixedClamped(c.n), c.clamped) << c.n;
  }
}

TEST(ScaleByFloatTest, TruncatesFactorAndClampsOutOfRange) {
  EXPECT_EQ(ScaleByFloat(F(3.0), 0.5f), F(1.5));
  EXPECT_EQ(ScaleByFloat(F(1.0), -2.0f), F(-2.0));
  // 1.00001 x 65536 = 65536.65...: the multiplier truncates to 65536.
  EXPECT_EQ(ScaleByFloat(F(7.0), 1.00001f), F(7.0));
  // Factors whose scaled value leaves the 32-bit range clamp instead of converting wildly.
  EXPECT_EQ(ScaleByFloat(kFixedOne, 1e30f), INT32_MAX);
  EXPECT_EQ(ScaleByFloat(kFixedOne, -1e30f), INT32_MIN);
  EXPECT_EQ(ScaleByFloat(kFixedOne, std::nanf("")), 0);
  EXPECT_EQ(ScaleByFloat(kFixedOne, INFINITY), INT32_MAX);
}

TEST(Int64HelpersTest, Examples) {
  EXPECT_EQ(IntToInt64Checked(-5), -5);
  EXPECT_TRUE(IsBelowInt64(-1, 0));
  EXPECT_FALSE(IsBelowInt64(INT32_MAX, INT32_MAX));
  EXPECT_TRUE(IsAboveInt64(INT32_MIN, int64_t{INT32_MIN} - 1));
  EXPECT_FALSE(IsAboveInt64(0, 0));
}

TEST(MulDiv64Test, Examples) {
  struct Case {
    int64_t a, c, e, expected;
  };
  const Case cases[] = {
      {10, 7, 2, 35},
      {1000, 7, 3, 2333},  // 1000 x 2 + 1000 x 1 / 3
      {-1000, 7, 3, -2333},
      // The product a x c passes 2^63, the result does not.
      {INT64_C(1) << 40, INT64_C(1) << 40, INT64_C(1) << 30, INT64_C(1) << 50},
      // The remainder's product passes 2^63 too.
      {INT64_C(3) << 60, 5, 7, (INT64_C(3) << 60) / 7 * 5 + 2},
      {5, 9, 0, 0},                           // a zero divisor gives 0
      {1, INT64_MIN, -1, INT64_MIN},          // wraps like every other sum
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv64(c.a, c.c, c.e), c.expected) << c.a << " x " << c.c << " / " << c.e;
  }
}

TEST(FixedSqrtTest, Examples) {
  EXPECT_EQ(FixedSqrt(0), 0xFF);  // the truncated trials leave the lowest eight bits set
  EXPECT_EQ(FixedSqrt(kFixedOne), kFixedOne);
  EXPECT_EQ(FixedSqrt(0x40000), 0x20000);
  EXPECT_EQ(FixedSqrt(F(25.0)), F(5.0));
  EXPECT_EQ(FixedSqrt(0x7FFFFFFF), 0xB504F3);
  EXPECT_EQ(FixedSqrt(-1), 0);
  EXPECT_EQ(FixedSqrt(INT32_MIN), 0);
}

TEST(FixedSqrtTest, CloseToDoubleRoot) {
  std::mt19937 rng(7);
  for (int i = 0; i < 100000; ++i) {
    const Fixed a = static_cast<Fixed>(rng() >> (1 + rng() % 31));
    const double exact = std::sqrt(ToDouble(a)) * 65536.0;
    // The truncated trials cost the roots of small values up to 255 units; from 1.0 on, a
    // couple of units; from 16.0 on, less than one.
    const double tolerance = a >= F(16.0) ? 1.0 : a >= F(1.0) ? 3.0 : 256.0;
    EXPECT_NEAR(FixedSqrt(a), exact, tolerance) << a;
  }
}

TEST(FixedHypotTest, Examples) {
  EXPECT_EQ(FixedHypot(0, 0), 0);
  EXPECT_EQ(FixedHypot(F(3.0), F(4.0)), F(5.0));
  EXPECT_EQ(FixedHypot(F(-3.0), F(4.0)), F(5.0));
  EXPECT_EQ(FixedHypot(0x7FFFFFFF, 0x7FFFFFFF), kFixedMax);
  EXPECT_EQ(FixedHypot(INT32_MIN, 0), FixedHypot(0x7FFFFFFF, 0));
  EXPECT_NEAR(FixedHypot(F(300.0), F(400.0)), F(500.0), 256);
  EXPECT_NEAR(FixedHypot(3, 4), 5, 1);  // tiny vectors are scaled up before the root
}

TEST(FixedPowTest, Examples) {
  struct Case {
    Fixed x, y, expected;
  };
  const Case cases[] = {
      {0, F(2.0), 0},
      {0, F(-2.0), 0},
      {0, 0, 0},
      {F(-2.0), F(2.5), F(4.0)},    // only the integer part of y counts for a negative base
      {F(-2.0), F(-0.5), F(-0.5)},  // -0.5 rounds down to -1
      {F(-2.0), F(3.0), F(-8.0)},
      {F(-3.0), 0, F(1.0)},
      {F(2.0), F(15.0), kFixedMax},  // y log2 x reaches 15
      {F(2.0), F(14.0), F(16384.0)},
      {F(0.5), F(17.0), 0},          // y log2 x below -16
      {F(4.0), F(0.5), F(2.0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixedPow(c.x, c.y), c.expected) << ToDouble(c.x) << " ^ " << ToDouble(c.y);
  }
}

TEST(FixedPowTest, CloseToDoublePower) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> base(0.05, 60.0);
  std::uniform_real_distribution<double> exponent(-2.5, 2.5);
  for (int i = 0; i < 20000; ++i) {
    const Fixed x = F(base(rng));
    const Fixed y = F(exponent(rng));
    const double exact = std::pow(ToDouble(x), ToDouble(y));
    if (exact > 30000.0 || exact < 0.01) continue;
    EXPECT_NEAR(ToDouble(FixedPow(x, y)), exact, exact * 5e-4 + 2e-5)
        << ToDouble(x) << " ^ " << ToDouble(y);
  }
}

TEST(SincPiTest, Examples) {
  EXPECT_EQ(SincPi(0), kFixedOne);
  EXPECT_NEAR(SincPi(F(1.0)), 0, 1);
  EXPECT_NEAR(SincPi(F(2.0)), 0, 1);
  EXPECT_NEAR(SincPi(F(0.5)), F(0.63662), 2);
  EXPECT_NEAR(SincPi(F(-0.5)), F(0.63662), 2);
  EXPECT_NEAR(SincPi(F(1.5)), F(-0.21221), 2);
}

TEST(RescaleToRangeTest, HalvesAndDoubles) {
  std::vector<Fixed> big = {0x1000000, -0x800001, 3};
  RescaleToRange(big, 0x1000000);  // halved twice: 0x400000
  EXPECT_EQ(big, (std::vector<Fixed>{0x400000, -0x200000, 0}));  // truncated toward zero

  std::vector<Fixed> small = {0x10000, -0x8000};
  RescaleToRange(small, 0x10000);  // doubled five times: 0x200000
  EXPECT_EQ(small, (std::vector<Fixed>{0x200000, -0x100000}));

  std::vector<Fixed> unchanged = {5, -7};
  RescaleToRange(unchanged, 0);
  RescaleToRange(unchanged, -1);  // a negative reference would never reach the range
  EXPECT_EQ(unchanged, (std::vector<Fixed>{5, -7}));
}

TEST(SmallHelpersTest, MaxAbsMinOf3SignOf) {
  const std::vector<Fixed> values = {3, -9, 4};
  EXPECT_EQ(MaxAbsValue(values), 9);
  EXPECT_EQ(MaxAbsValue(std::vector<Fixed>{-4}), 4);
  EXPECT_EQ(MaxAbsValue({}), 0);
  EXPECT_EQ(MaxAbsValue(std::vector<Fixed>{INT32_MIN, 1}), kFixedMax);

  const int32_t p = 5, q = 5, r = 5, low = 1;
  EXPECT_EQ(MinOf3(&p, &q, &r), &r);  // ties: the later argument wins
  EXPECT_EQ(MinOf3(&low, &q, &r), &low);
  EXPECT_EQ(MinOf3(&p, &low, &r), &low);
  EXPECT_EQ(MinOf3(&low, &q, &low), &low);

  EXPECT_EQ(SignOf(-7), -1);
  EXPECT_EQ(SignOf(0), 0);
  EXPECT_EQ(SignOf(INT32_MAX), 1);
  EXPECT_EQ(SignOf(INT32_MIN), -1);
}

TEST(InterpolateLinearTest, Examples) {
  EXPECT_EQ(InterpolateLinear(F(0.0), F(10.0), F(4.0), F(20.0), F(1.0)), F(12.5));
  EXPECT_EQ(InterpolateLinear(F(4.0), F(20.0), F(0.0), F(10.0), F(1.0)), F(12.5));
  // xb - xa wraps to 0x80000000: the midpoint.
  EXPECT_EQ(InterpolateLinear(0x40000000, F(2.0), -0x40000000, F(4.0), 0), F(3.0));
  // A vertical span: FixedDiv saturates and the product wraps, but nothing is undefined.
  (void)InterpolateLinear(F(1.0), 0, F(1.0), F(100.0), F(3.0));
}

TEST(ValueConverterTest, RoundScaled2048RoundsHalfUp) {
  Fixed out = 0;
  StoreValue(&out, -12345);
  EXPECT_EQ(out, -12345);
  RoundScaled2048(&out, F(0.5));  // 1024.0 exactly
  EXPECT_EQ(out, F(1024.0));
  RoundScaled2048(&out, 16);  // 16 x 2048 / 65536 = 0.5: rounds up
  EXPECT_EQ(out, F(1.0));
  RoundScaled2048(&out, 15);  // 0.46875: rounds down
  EXPECT_EQ(out, 0);
  RoundScaled2048(&out, -16);  // -0.5 rounds up to 0
  EXPECT_EQ(out, 0);
}

}  // namespace
}  // namespace scryva
