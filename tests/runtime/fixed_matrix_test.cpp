#include "runtime/fixed_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }
double D(Fixed v) { return v / 65536.0; }

// Within range the saturating map is the wrapping one; beyond it, it stops at the range's edge
// on the side the point lies.
TEST(FixedMatrixTest, SaturatingPointTransform) {
  const FixedMatrix zoom{F(10.0), 0, 0, F(-10.0), F(3.0), F(7920.0)};
  for (const FixedPoint p : {FixedPoint{0, 0}, FixedPoint{F(612.0), F(792.0)},
                             FixedPoint{F(-100.5), F(12.25)}}) {
    EXPECT_EQ(TransformPointSaturated(zoom, p), TransformPoint(zoom, p));
  }
  EXPECT_EQ(TransformPointSaturated(zoom, {F(30000.0), F(-30000.0)}),
            (FixedPoint{kFixedMax, kFixedMax}));
  EXPECT_EQ(TransformPointSaturated(zoom, {F(-30000.0), F(30000.0)}),
            (FixedPoint{kFixedMin, kFixedMin}));
  // The wrapping map lands on the other side.
  EXPECT_LT(TransformPoint(zoom, {F(30000.0), 0}).x, 0);
}

TEST(FixedMatrixTest, ConcatAppliesFirstThenSecond) {
  const FixedMatrix quarter_turn{0, F(1.0), F(-1.0), 0, 0, 0};  // (x, y) -> (-y, x)
  const FixedMatrix shift{F(1.0), 0, 0, F(1.0), F(5.0), 0};
  const FixedMatrix both = ConcatMatrix(quarter_turn, shift);
  EXPECT_EQ(TransformPoint(both, {F(1.0), 0}), (FixedPoint{F(5.0), F(1.0)}));
  EXPECT_EQ(ConcatMatrix(shift, quarter_turn), (FixedMatrix{0, F(1.0), F(-1.0), 0, 0, F(5.0)}));
  EXPECT_EQ(ConcatMatrix(FixedMatrix{F(2.0), 0, 0, F(2.0), F(1.0), F(1.0)},
                         FixedMatrix{F(1.0), 0, 0, F(1.0), F(10.0), F(20.0)}),
            (FixedMatrix{F(2.0), 0, 0, F(2.0), F(11.0), F(21.0)}));
}

TEST(FixedMatrixTest, RotateMatrixBeforeTurnsThePointFirst) {
  const FixedMatrix m{F(1.0), F(2.0), F(3.0), F(4.0), F(5.0), F(6.0)};
  const FixedMatrix quarter_turn{0, F(1.0), F(-1.0), 0, 0, 0};  // (x, y) -> (-y, x)
  EXPECT_EQ(RotateMatrixBefore(0, m), m);
  EXPECT_EQ(RotateMatrixBefore(90, m), ConcatMatrix(quarter_turn, m));
  EXPECT_EQ(RotateMatrixBefore(180, m), ConcatMatrix(ConcatMatrix(quarter_turn, quarter_turn), m));
  EXPECT_EQ(RotateMatrixBefore(270, m), (FixedMatrix{F(-3.0), F(-4.0), F(1.0), F(2.0), F(5.0),
                                                     F(6.0)}));
  // The most negative term wraps instead of overflowing.
  const FixedMatrix extreme{INT32_MIN, 0, 0, F(1.0), 0, 0};
  EXPECT_EQ(RotateMatrixBefore(90, extreme).c, INT32_MIN);
}

TEST(FixedMatrixTest, RotateMatrixAfterTurnsTheImage) {
  const FixedMatrix m{F(1.0), F(2.0), F(3.0), F(4.0), F(5.0), F(6.0)};
  const FixedMatrix quarter_turn{0, F(1.0), F(-1.0), 0, 0, 0};  // (x, y) -> (-y, x)
  FixedMatrix turned = m;
  for (int32_t angle : {0, 90, 180, 270}) {
    EXPECT_EQ(RotateMatrixAfter(angle, m), turned) << angle;
    turned = ConcatMatrix(turned, quarter_turn);
  }
  EXPECT_EQ(RotateMatrixAfter(45, m), m);
  const FixedMatrix extreme{0, 0, 0, 0, 0, INT32_MIN};
  EXPECT_EQ(RotateMatrixAfter(90, extreme).tx, INT32_MIN);
}

TEST(FixedMatrixTest, ConcatIntoAnOperandGivesTheSameResult) {
  const FixedMatrix m{F(1.5), F(0.25), F(-0.5), F(2.0), F(3.0), F(-4.0)};
  const FixedMatrix n{F(0.5), F(-1.0), F(1.0), F(0.75), F(7.0), F(8.0)};
  const FixedMatrix expected = ConcatMatrix(m, n);
  FixedMatrix first = m;
  first = ConcatMatrix(first, n);
  EXPECT_EQ(first, expected);
  FixedMatrix second = n;
  second = ConcatMatrix(m, second);
  EXPECT_EQ(second, expected);
  FixedMatrix self = m;
  self = ConcatMatrix(self, self);
  EXPECT_EQ(self, ConcatMatrix(m, m));
}

TEST(FixedMatrixTest, ConcatWrapsWithoutUndefinedBehaviour) {
  const FixedMatrix big{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  const FixedMatrix m = ConcatMatrix(big, big);
  // Each entry is FixedMul(max, max) + FixedMul(max, max), wrapped to 32 bits.
  const Fixed product = FixedMul(0x7FFFFFFF, 0x7FFFFFFF);
  EXPECT_EQ(m.a, static_cast<Fixed>(2u * static_cast<uint32_t>(product)));
}

TEST(InvertMatrixTest, Examples) {
  EXPECT_FALSE(InvertMatrix({3, 0, 0, 3, 0, 0}));  // three units: too small to invert
  EXPECT_FALSE(InvertMatrix({0, 0, 0, 0, F(1.0), F(1.0)}));
  EXPECT_FALSE(InvertMatrix({F(1.0), F(2.0), F(2.0), F(4.0), 0, 0}));  // determinant 0
  EXPECT_EQ(InvertMatrix({F(1.0), 0, 0, F(1.0), F(10.0), 0}),
            (FixedMatrix{F(1.0), 0, 0, F(1.0), F(-10.0), 0}));
  EXPECT_EQ(InvertMatrix({F(2.0), 0, 0, F(2.0), F(1.0), F(1.0)}),
            (FixedMatrix{F(0.5), 0, 0, F(0.5), F(-0.5), F(-0.5)}));
  EXPECT_EQ(InvertMatrix({0, F(1.0), F(-1.0), 0, F(3.0), 0}),
            (FixedMatrix{0, F(-1.0), F(1.0), 0, 0, F(3.0)}));
  // Four units scale by 1/16384; the terms are scaled up before inverting and back after.
  EXPECT_EQ(InvertMatrix({4, 0, 0, 4, 0, 0}), (FixedMatrix{F(16384.0), 0, 0, F(16384.0), 0, 0}));
  // Large terms are scaled down first.
  EXPECT_EQ(InvertMatrix({F(200.0), 0, 0, F(400.0), 0, 0}),
            (FixedMatrix{F(0.005), 0, 0, F(0.0025), 0, 0}));
}

TEST(InvertMatrixTest, FailsWhenTheInverseDoesNotFit) {
  // The inverse's d is 1 / (2 units) = 32768.0, one unit of range too far: no inverse rather
  // than a wrapped -32768.0.
  EXPECT_FALSE(InvertMatrix({F(0.5), 0, 0, 2, 0, 0}));
  EXPECT_TRUE(InvertMatrix({F(0.5), 0, 0, 4, 0, 0}));
  // The translation of the inverse overflows.
  EXPECT_FALSE(InvertMatrix({F(0.5), 0, 0, F(0.5), F(20000.0), 0}));
  // A determinant too small for the entries.
  EXPECT_FALSE(InvertMatrix({F(100.0), 0, 0, 1, 0, 0}));
}

// A random well-conditioned matrix times its inverse is close to the identity.
TEST(InvertMatrixTest, ProductWithInverseIsNearIdentity) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> angle(0.0, 2 * std::numbers::pi);
  std::uniform_real_distribution<double> log_scale(std::log(0.05), std::log(40.0));
  std::uniform_real_distribution<double> shear(-0.5, 0.5);
  std::uniform_real_distribution<double> shift(-500.0, 500.0);
  for (int i = 0; i < 5000; ++i) {
    // Rotation x shear x scale, with singular values within a factor of about 20 of each
    // other.
    const double t = angle(rng);
    const double sx = std::exp(log_scale(rng));
    const double sy = sx * std::exp(log_scale(rng) / 4);
    const double h = shear(rng);
    const FixedMatrix m{F(sx * std::cos(t)), F(sx * std::sin(t)),
                        F(sy * (h * std::cos(t) - std::sin(t))),
                        F(sy * (h * std::sin(t) + std::cos(t))), F(shift(rng)), F(shift(rng))};
    const std::optional<FixedMatrix> inverse = InvertMatrix(m);
    ASSERT_TRUE(inverse.has_value()) << i;
    const FixedMatrix& n = *inverse;
    // m then n, in double precision from the 16.16 entries.
    const double a = D(m.a) * D(n.a) + D(m.b) * D(n.c);
    const double b = D(m.a) * D(n.b) + D(m.b) * D(n.d);
    const double c = D(m.c) * D(n.a) + D(m.d) * D(n.c);
    const double d = D(m.c) * D(n.b) + D(m.d) * D(n.d);
    const double tx = D(m.tx) * D(n.a) + D(m.ty) * D(n.c) + D(n.tx);
    const double ty = D(m.tx) * D(n.b) + D(m.ty) * D(n.d) + D(n.ty);
    // The inverse's entries are good to a few units of max(1, its largest entry), so each
    // entry of the product is good to that times the size of m's row.
    const double unit = 1.0 / 65536;
    const double inverse_size = std::max({1.0, std::fabs(D(n.a)), std::fabs(D(n.b)),
                                          std::fabs(D(n.c)), std::fabs(D(n.d))});
    const double row1 = std::fabs(D(m.a)) + std::fabs(D(m.b));
    const double row2 = std::fabs(D(m.c)) + std::fabs(D(m.d));
    const double shift_size = std::fabs(D(m.tx)) + std::fabs(D(m.ty));
    const double tolerance1 = 4 * unit * row1 * inverse_size;
    const double tolerance2 = 4 * unit * row2 * inverse_size;
    const double shift_tolerance = unit * std::max(1.0, shift_size * inverse_size);
    EXPECT_NEAR(a, 1.0, tolerance1) << i;
    EXPECT_NEAR(b, 0.0, tolerance1) << i;
    EXPECT_NEAR(c, 0.0, tolerance2) << i;
    EXPECT_NEAR(d, 1.0, tolerance2) << i;
    EXPECT_NEAR(tx, 0.0, shift_tolerance) << i;
    EXPECT_NEAR(ty, 0.0, shift_tolerance) << i;
  }
}

TEST(FixedMatrixTest, CanInvertLinearPart) {
  EXPECT_FALSE(CanInvertLinearPart(0, 0, 0, 0));
  EXPECT_TRUE(CanInvertLinearPart(F(1.0), 0, 0, F(1.0)));
  EXPECT_TRUE(CanInvertLinearPart(F(200.0), 0, 0, F(200.0)));  // determinant overflowed: fine
  EXPECT_FALSE(CanInvertLinearPart(F(100.0), 0, 0, 1));  // 100.0 / 100 units overflows
  EXPECT_FALSE(CanInvertLinearPart(F(0.25), 0, 0, 1));   // the determinant truncates to 0
  EXPECT_TRUE(CanInvertLinearPart(F(0.25), 0, 0, 8));    // 0.25 / 2 units = 8192.0 fits
}

TEST(FixedMatrixTest, ClassifyOrientation) {
  struct Case {
    FixedMatrix m;
    MatrixOrientation expected;
  };
  const Fixed one = kFixedOne;
  const Case cases[] = {
      {{one, 0, 0, one, 0, 0}, kOrientationUpright},
      {{one, 0, 0, -one, 0, 0}, kOrientationFlipY},
      {{-one, 0, 0, one, 0, 0}, kOrientationFlipX},
      {{-one, 0, 0, -one, 0, 0}, kOrientationHalfTurn},
      {{0, one, one, 0, 0, 0}, kOrientationSwapAxes},
      {{0, one, -one, 0, 0, 0}, kOrientationQuarterTurn},
      {{0, -one, one, 0, 0, 0}, kOrientationQuarterTurnBack},
      {{0, -one, -one, 0, 0, 0}, kOrientationSwapAxesNegated},
      {{one, one / 2, 0, one, 0, 0}, kOrientationGeneral},
      {{0, one, 0, one, 0, 0}, kOrientationGeneral},
      {{0, 0, 0, one, 0, 0}, kOrientationGeneral},
      {{0, 0, 0, 0, 0, 0}, kOrientationGeneral},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyMatrixOrientation(c.m), c.expected)
        << c.m.a << " " << c.m.b << " " << c.m.c << " " << c.m.d;
  }
  EXPECT_EQ(kOrientationQuarterTurn, 6);
}

TEST(FixedMatrixTest, ScaleFactors) {
  const ScaleFactors swapped = MatrixScaleFactors({0, F(2.0), F(-3.0), 0, 0, 0});
  EXPECT_EQ(swapped.larger, F(3.0));
  EXPECT_EQ(swapped.smaller, F(2.0));
  const ScaleFactors diagonal = MatrixScaleFactors({F(-0.5), 0, 0, F(4.0), 0, 0});
  EXPECT_EQ(diagonal.larger, F(4.0));
  EXPECT_EQ(diagonal.smaller, F(0.5));

  // A rotation by 30 degrees scaled by 2 and 3.
  const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
  const ScaleFactors rotated =
      MatrixScaleFactors({F(2 * c30), F(2 * s30), F(-3 * s30), F(3 * c30), 0, 0});
  EXPECT_NEAR(D(rotated.larger), 3.0, 1e-3);
  EXPECT_NEAR(D(rotated.smaller), 2.0, 1e-3);

  // Nearly parallel rows: 4 G^2 is past the 16.16 range; the singular values are 14 and 0.
  const ScaleFactors singular = MatrixScaleFactors({F(7.0), F(7.0), F(7.0), F(7.0), 0, 0});
  EXPECT_NEAR(D(singular.larger), 14.0, 1e-3);
  EXPECT_NEAR(D(singular.smaller), 0.0, 5e-3);

  // Terms of one unit need a scale of 2^16, which 16.16 cannot hold.
  const ScaleFactors tiny = MatrixScaleFactors({0, 1, 0, 0, 0, 0});
  EXPECT_EQ(tiny.larger, 1);
  EXPECT_EQ(tiny.smaller, 0);

  // Large terms are scaled down and back; a singular value past 32767 saturates.
  const ScaleFactors large =
      MatrixScaleFactors({F(20000.0), F(20000.0), F(-20000.0), F(20000.0), 0, 0});
  EXPECT_NEAR(D(large.larger), 20000.0 * std::numbers::sqrt2, 0.1);
  EXPECT_NEAR(D(large.smaller), 20000.0 * std::numbers::sqrt2, 0.1);
  const ScaleFactors huge =
      MatrixScaleFactors({F(30000.0), F(30000.0), F(-30000.0), F(30000.0), 0, 0});
  EXPECT_EQ(huge.larger, kFixedMax);
  EXPECT_EQ(huge.smaller, kFixedMax);
}

TEST(FixedMatrixTest, NominalScale) {
  EXPECT_EQ(MatrixNominalScale({F(0.5), 0, 0, F(0.25), 0, 0}), F(0.25));
  EXPECT_EQ(MatrixNominalScale({F(4.0), 0, 0, F(2.0), 0, 0}), F(3.0));
  EXPECT_EQ(MatrixNominalScale({kFixedMax, 0, 0, kFixedMax, 0, 0}), kFixedMax);
}

TEST(FixedMatrixTest, ScaleTermsTogether) {
  struct Case {
    FixedMatrix m;
    bool product_test;
    bool scaled;
    Fixed k;
    Fixed a, d;  // the scaled terms
  };
  const Case cases[] = {
      {{F(2.0), 0, 0, F(2.0)}, true, false, F(1.0), F(2.0), F(2.0)},
      {{F(200.0), 0, 0, F(200.0)}, true, true, F(2.0), F(100.0), F(100.0)},  // 40000 > 16000
      {{F(0.25), 0, 0, F(0.125)}, true, true, F(0.25), F(1.0), F(0.5)},
      {{F(9.0), 0, 0, F(1.0)}, false, true, F(2.0), F(4.5), F(0.5)},
      {{F(7.5), 0, 0, F(1.0)}, false, false, F(1.0), F(7.5), F(1.0)},
      {{1, 0, 0, 0}, false, true, 1, F(1.0), 0},  // a scale of 2^16
      {{0, 0, 0, 0}, false, false, F(1.0), 0, 0},  // nothing to scale, and no endless loop
      {{0, 0, 0, 0}, true, false, F(1.0), 0, 0},
  };
  for (const Case& c : cases) {
    Fixed a = c.m.a, b = c.m.b, cc = c.m.c, d = c.m.d, k = 0;
    EXPECT_EQ(ScaleMatrixTermsTogether(a, b, cc, d, k, c.product_test), c.scaled) << c.m.a;
    EXPECT_EQ(k, c.k) << c.m.a;
    EXPECT_EQ(a, c.a) << c.m.a;
    EXPECT_EQ(d, c.d) << c.m.a;
  }
  Fixed a = F(1.0), b = F(2.0), c = F(3.0), d = F(-4.0);
  ScaleMatrixTerms(a, b, c, d, F(0.5));
  EXPECT_EQ(a, F(2.0));
  EXPECT_EQ(d, F(-8.0));
}

TEST(FixedMatrixTest, TransformPoint) {
  const FixedMatrix m{F(2.0), F(0.5), F(-1.0), F(3.0), F(10.0), F(20.0)};
  // x' = a x + c y + tx, y' = b x + d y + ty.
  EXPECT_EQ(TransformPoint(m, {F(1.0), F(2.0)}), (FixedPoint{F(10.0), F(26.5)}));
  Fixed x = F(1.0), y = F(2.0);
  TransformPointInPlace(m, x, y);
  EXPECT_EQ(x, F(10.0));
  EXPECT_EQ(y, F(26.5));
  // Wraps silently.
  const FixedMatrix far{kFixedOne, 0, 0, kFixedOne, kFixedMax, 0};
  EXPECT_EQ(TransformPoint(far, {1, 0}).x, INT32_MIN);
}

// Whenever TransformFitsRange answers true, no corner of the rectangle wraps.
TEST(FixedMatrixTest, TransformFitsRangeBoundsEveryCorner) {
  std::mt19937 rng(5);
  const auto random = [&rng] {
    const auto value = static_cast<int32_t>(static_cast<uint32_t>(rng()) >> (rng() % 32));
    return (rng() & 1) ? -value : value;
  };
  int fits = 0;
  for (int i = 0; i < 100000; ++i) {
    const FixedMatrix m{random(), random(), random(), random(), random(), random()};
    const FixedRect r{random(), random(), random(), random()};
    if (!TransformFitsRange(m, r)) continue;
    ++fits;
    for (const Fixed x : {r.x0, r.x1}) {
      for (const Fixed y : {r.y0, r.y1}) {
        const int64_t tx = int64_t{m.tx} + ((int64_t{m.c} * y) >> 16) + ((int64_t{m.a} * x) >> 16);
        const int64_t ty = int64_t{m.ty} + ((int64_t{m.d} * y) >> 16) + ((int64_t{m.b} * x) >> 16);
        EXPECT_TRUE(tx >= INT32_MIN && tx <= INT32_MAX) << i;
        EXPECT_TRUE(ty >= INT32_MIN && ty <= INT32_MAX) << i;
      }
    }
  }
  EXPECT_GT(fits, 1000);
  // Floored products of negative values reach one unit beyond their truncated magnitude; the
  // bound counts that unit, or this sum would wrap to +0x7FFFFFFF.
  const FixedMatrix edge{1, 0, 1, 0, -(0x7FFFFFFF - 65534), 0};
  EXPECT_FALSE(TransformFitsRange(edge, {-0x7FFFFFFF, -0x7FFFFFFF, 0, 0}));
  EXPECT_TRUE(TransformFitsRange(kIdentityMatrix, {0, 0, 0x7FFFFFFF, 0}));
  EXPECT_FALSE(TransformFitsRange(kIdentityMatrix, {0, 0, 0x7FFFFFFF, 1}));
  EXPECT_FALSE(TransformFitsRange({kFixedOne, 0, 0, kFixedOne, 0, 1}, {0, 0, 0x7FFFFFFF, 0}));
}

TEST(FixedMatrixTest, TransformRectangles) {
  const FixedMatrix quarter_turn{0, F(1.0), F(-1.0), 0, 0, 0};
  EXPECT_EQ(TransformRectBounds({0, 0, F(2.0), F(1.0)}, quarter_turn),
            (FixedRect{F(-1.0), 0, 0, F(2.0)}));
  const FixedMatrix scale{F(1.5), 0, 0, F(1.5), 0, 0};
  EXPECT_EQ(TransformRectToPixels({0, 0, F(1.0), F(1.0)}, scale), (IntRect{0, 0, 2, 2}));
  EXPECT_FALSE(TransformRectToPixels({0, 0, F(30000.0), F(1.0)}, scale));
  EXPECT_EQ(TransformIntRectToPixels({-1, 0, 1, 1}, scale), (IntRect{-2, 0, 2, 2}));
  EXPECT_FALSE(TransformIntRectToPixels({0, 0, 0x8000, 1}, scale));
  const FixedMatrix half{F(0.5), 0, 0, F(0.5), 0, 0};
  EXPECT_EQ(TransformIntRectOutward({0, 0, 3, 3}, half), (IntRect{0, 0, 2, 2}));
}

TEST(FixedMatrixTest, RectIntersectsTransformedRect) {
  const FixedRect r{0, 0, F(10.0), F(10.0)};
  const FixedRect unit{0, 0, F(1.0), F(1.0)};
  const auto shift = [](double x, double y) {
    return FixedMatrix{kFixedOne, 0, 0, kFixedOne, F(x), F(y)};
  };
  EXPECT_TRUE(RectIntersectsTransformedRect(r, unit, shift(5, 5), false));    // corner inside
  EXPECT_FALSE(RectIntersectsTransformedRect(r, unit, shift(20, 0), false));  // all beyond x1
  // A bar across r: no corner inside, but its edges cross r's.
  EXPECT_TRUE(RectIntersectsTransformedRect(r, {F(-5.0), F(4.0), F(15.0), F(6.0)},
                                            kIdentityMatrix, false));
  // r wholly inside the image: found only through the inverse.
  const FixedRect big{F(-100.0), F(-100.0), F(100.0), F(100.0)};
  EXPECT_FALSE(RectIntersectsTransformedRect(r, big, kIdentityMatrix, false));
  EXPECT_TRUE(RectIntersectsTransformedRect(r, big, kIdentityMatrix, true));
  // A diamond (the square -0.5..0.5 turned by 45 degrees) by the corner (10, 10) of r: with a
  // half-diagonal of 1.9 its edge x + y = 20.1 misses the corner, with 2.1 it crosses r.
  const FixedRect centred{F(-0.5), F(-0.5), F(0.5), F(0.5)};
  const auto diamond = [](double h) {
    return FixedMatrix{F(h), F(h), F(-h), F(h), F(11.0), F(11.0)};
  };
  EXPECT_FALSE(RectIntersectsTransformedRect(r, centred, diamond(1.9), true));
  EXPECT_TRUE(RectIntersectsTransformedRect(r, centred, diamond(2.1), true));
}

TEST(FixedMatrixTest, SetMatrixWithTranslation) {
  EXPECT_EQ(SetMatrixWithTranslation(1, 2, 3, 4, 5, 6, false), (FixedMatrix{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(SetMatrixWithTranslation(1, 2, 3, 4, 5, 6, true), (FixedMatrix{1, 2, 3, 4, -5, -6}));
  EXPECT_EQ(SetMatrixWithTranslation(1, 2, 3, 4, INT32_MIN, 0, true).tx, kFixedMax);
}

}  // namespace
}  // namespace scryva
