#include "content/functions/calculator_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace scryva {
namespace {

double ToDouble(Fixed v) { return v / 65536.0; }
double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Results are rounded once from a far more precise value: within one unit of the exact
// result for the exact 16.16 argument.
constexpr double kOneUnit = 1.0 / 65536.0;

TEST(CalculatorMathTest, SineAndCosineOfDegreesAgreeWithTheLibraryOverTheWholeRange) {
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    const auto x = static_cast<Fixed>(random());
    // Reduce the double exactly too, so that libm sees the same angle.
    const double reduced = std::fmod(ToDouble(x), 360.0);
    ASSERT_NEAR(ToDouble(SinDegrees(x)), std::sin(Radians(reduced)), kOneUnit) << x;
    ASSERT_NEAR(ToDouble(CosDegrees(x)), std::cos(Radians(reduced)), kOneUnit) << x;
  }
}

TEST(CalculatorMathTest, SineAndCosineAreExactAtTheNotableAngles) {
  struct Case {
    int degrees;
    Fixed sine;
  };
  for (const Case& c : {Case{0, 0}, Case{30, kFixedHalf}, Case{90, kFixedOne}, Case{150, kFixedHalf},
                        Case{180, 0}, Case{210, -kFixedHalf}, Case{270, -kFixedOne}, Case{360, 0},
                        Case{-90, -kFixedOne}, Case{450, kFixedOne}, Case{-32400, 0}, Case{32767, 7987}}) {
    EXPECT_EQ(SinDegrees(c.degrees * kFixedOne), c.sine) << c.degrees;
    EXPECT_EQ(CosDegrees((c.degrees - 90) * kFixedOne), c.sine) << c.degrees;
  }
  EXPECT_EQ(SinDegrees(kFixedMax), 9121);  // 32767.99998 = 7.99998 degrees after 91 turns
}

TEST(CalculatorMathTest, ArcTangentAgreesWithTheLibraryInEveryQuadrant) {
  std::mt19937 random(11);
  for (int i = 0; i < 200000; ++i) {
    // Magnitudes from a few units to the whole range.
    const int shift = static_cast<int>(random() % 31);
    const auto y = static_cast<Fixed>(static_cast<int32_t>(random()) >> shift);
    const auto x = static_cast<Fixed>(static_cast<int32_t>(random()) >> (random() % 31));
    if (x == 0 && y == 0) continue;
    double expected = Degrees(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    if (expected < 0) expected += 360.0;
    double got = ToDouble(AtanDegrees(y, x));
    // 0 and 360 are the same direction.
    if (expected > 360.0 - kOneUnit && got < 1.0) got += 360.0;
    ASSERT_NEAR(got, expected, kOneUnit) << y << " " << x;
    ASSERT_GE(got, 0.0);
  }
  EXPECT_EQ(AtanDegrees(kFixedOne, 0), 90 * kFixedOne);
  EXPECT_EQ(AtanDegrees(0, -kFixedOne), 180 * kFixedOne);
  EXPECT_EQ(AtanDegrees(-kFixedOne, 0), 270 * kFixedOne);
  EXPECT_EQ(AtanDegrees(kFixedOne, kFixedOne), 45 * kFixedOne);
  EXPECT_EQ(AtanDegrees(INT32_MIN, INT32_MIN), 225 * kFixedOne);
  EXPECT_LT(AtanDegrees(-1, kFixedMax), 360 * kFixedOne);
}

TEST(CalculatorMathTest, LogarithmsAgreeWithTheLibraryForEveryPositiveMagnitude) {
  std::mt19937 random(5);
  for (int i = 0; i < 200000; ++i) {
    const auto x = static_cast<Fixed>((random() & 0x7FFFFFFF) >> (random() % 31));
    if (x <= 0) continue;
    ASSERT_NEAR(ToDouble(FixedLn(x)), std::log(ToDouble(x)), kOneUnit) << x;
    ASSERT_NEAR(ToDouble(FixedLog10(x)), std::log10(ToDouble(x)), kOneUnit) << x;
  }
  EXPECT_EQ(FixedLn(kFixedOne), 0);
  EXPECT_EQ(FixedLog10(kFixedOne), 0);
  EXPECT_EQ(FixedLog10(10 * kFixedOne), kFixedOne);
  EXPECT_EQ(FixedLog10(10000 * kFixedOne), 4 * kFixedOne);
  EXPECT_EQ(FixedLn(1), -726817);  // ln 2^-16
  for (int e = -16; e <= 14; ++e) {
    EXPECT_EQ(Log2Q32(static_cast<Fixed>(int64_t{1} << (16 + e))), int64_t{e} << 32) << e;
  }
}

// The rounded root of x x 2^16 against a floor found by bisection: exact at perfect squares
// and at every rounding boundary, and on random values over the whole range.
TEST(CalculatorMathTest, SquareRootIsTheNearestRootOfEveryValue) {
  auto expected = [](Fixed x) {
    const uint64_t n = static_cast<uint64_t>(x) << 16;
    uint64_t low = 0;
    uint64_t high = uint64_t{1} << 24;  // high^2 > n
    while (high - low > 1) {
      const uint64_t middle = (low + high) / 2;
      (middle * middle <= n ? low : high) = middle;
    }
    return static_cast<Fixed>(n - low * low > low ? low + 1 : low);
  };
  std::vector<Fixed> values = {0, 1, 2, 3, kFixedOne, kFixedMax, kFixedMax - 1};
  // Around k^2 (a square of the 16.16 value) and k^2 + k (where rounding turns).
  for (int64_t k = 1; k < 46341; k += 97) {
    for (int64_t edge : {k * k, k * k + k}) {
      for (int64_t d = -2; d <= 2; ++d) {
        const int64_t v = (edge >> 16) + d;
        if (v >= 0 && v <= kFixedMax) values.push_back(static_cast<Fixed>(v));
      }
    }
  }
  std::mt19937 random(11);
  for (int i = 0; i < 200000; ++i) values.push_back(static_cast<Fixed>(random() & 0x7FFFFFFF));
  for (Fixed x : values) ASSERT_EQ(FixedSquareRoot(x), expected(x)) << x;
}

}  // namespace
}  // namespace scryva
