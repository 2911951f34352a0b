#include "raster/blend_formulas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace scryva {
namespace {

using namespace blend;

TEST(ByteMathTest, RoundedDivisionUnionAndLerp) {
  EXPECT_EQ(Div255(0), 0);
  EXPECT_EQ(Div255(255 * 255), 255);
  EXPECT_EQ(Div255(127), 0);
  EXPECT_EQ(Div255(128), 1);
  for (int32_t t = 0; t <= 65025; ++t) {
    ASSERT_EQ(Div255(t), static_cast<int32_t>(std::lround(t / 255.0))) << t;
  }
  for (int32_t x = 0; x < 256; ++x) {
    EXPECT_EQ(Union255(x, 0), x);
    EXPECT_EQ(Union255(x, 255), 255);
    EXPECT_EQ(Lerp255(x, 200, 0), x);
    EXPECT_EQ(Lerp255(x, 200, 255), 200);
  }
}

struct ModeCase {
  int32_t mode;
  BlendFunction additive;
  BlendFunction subtractive;
};

const ModeCase kModes[] = {
    {kBlendMultiply, Multiply, Screen},
    {kBlendScreen, Screen, Multiply},
    {kBlendOverlay, Overlay, OverlaySubtractive},
    {kBlendDarken, Darken, Lighten},
    {kBlendLighten, Lighten, Darken},
    {kBlendColorDodge, ColorDodge, ColorBurn},
    {kBlendColorBurn, ColorBurn, ColorDodge},
    {kBlendHardLight, HardLight, HardLightSubtractive},
    {kBlendSoftLight, SoftLight, SoftLightSubtractive},
    {kBlendDifference, Difference, DifferenceSubtractive},
    {kBlendExclusion, Exclusion, ExclusionSubtractive},
};

TEST(BlendFormulasTest, NumbersChooseTheirFormAndOthersAreNormal) {
  for (const ModeCase& c : kModes) {
    EXPECT_EQ(BlendFunctionFor(c.mode, false), c.additive) << c.mode;
    EXPECT_EQ(BlendFunctionFor(c.mode, true), c.subtractive) << c.mode;
  }
  for (int32_t mode : {0, 12, -1, 1000}) {
    EXPECT_EQ(BlendFunctionFor(mode, false), nullptr);
    EXPECT_EQ(BlendFunctionFor(mode, true), nullptr);
  }
}

TEST(BlendFormulasTest, EmptySourceOrBackdrop) {
  for (const ModeCase& c : kModes) {
    for (BlendFunction f : {c.additive, c.subtractive}) {
      for (int32_t ab = 0; ab < 256; ab += 15) {
        for (int32_t cb = 0; cb <= ab; cb += 5) {
          // Nothing painted stays nothing.
          ASSERT_EQ(f(ab, cb, 0, 0), 0) << c.mode << " " << ab << " " << cb;
        }
      }
      for (int32_t as = 0; as < 256; as += 15) {
        for (int32_t cs = 0; cs <= as; cs += 5) {
          // Over a transparent backdrop the blend term vanishes.
          ASSERT_EQ(f(0, 0, as, cs), cs) << c.mode << " " << as << " " << cs;
        }
      }
    }
  }
}

TEST(BlendFormulasTest, OpaqueExamples) {
  const struct {
    BlendFunction f;
    int32_t cb;
    int32_t cs;
    int32_t expected;
  } cases[] = {
      {Multiply, 128, 128, 64},   {Screen, 128, 128, 192},     {Difference, 200, 50, 150},
      {Difference, 50, 200, 150}, {Darken, 200, 50, 50},       {Lighten, 200, 50, 200},
      {Exclusion, 255, 255, 0},   {Exclusion, 0, 255, 255},    {HardLight, 0, 255, 255},
      {Overlay, 255, 0, 255},     {Multiply, 255, 77, 77},     {Screen, 0, 77, 77},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f(255, c.cb, 255, c.cs), c.expected) << c.cb;
  // Dodge with a full source colour takes the source; burn with none gives 0.
  for (int32_t cb = 0; cb < 256; cb += 17) {
    EXPECT_EQ(ColorDodge(255, cb, 200, 200), 200);
    EXPECT_EQ(ColorBurn(255, cb, 200, 0), 0);
  }
  // Soft light on either side of the quarter point: 63 reads the polynomial, 64 the root.
  EXPECT_EQ(SoftLight(255, 63, 255, 255), 126);
  EXPECT_EQ(SoftLight(255, 64, 255, 255), 128);
}

// The blend functions of the premultiplied model on fractions.
double Curve(int32_t mode, double b, double s) {
  switch (mode) {
    case kBlendMultiply: return b * s;
    case kBlendScreen: return b + s - b * s;
    case kBlendOverlay: return Curve(kBlendHardLight, s, b);
    case kBlendDarken: return std::min(b, s);
    case kBlendLighten: return std::max(b, s);
    // At the corners where both readings are 0 / 0, a full source decides: dodge by a full
    // colour is full, burn by none is none.
    case kBlendColorDodge: return s >= 1 ? 1 : std::min(1.0, b / (1 - s));
    case kBlendColorBurn: return s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
    case kBlendHardLight:
      return s <= 0.5 ? b * 2 * s : Curve(kBlendScreen, b, 2 * s - 1);
    case kBlendSoftLight: {
      if (s <= 0.5) return b - (1 - 2 * s) * b * (1 - b);
      const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
      return b + (2 * s - 1) * (d - b);
    }
    case kBlendDifference: return std::abs(b - s);
    default: return b + s - 2 * b * s;
  }
}

// (1 - ab) cs + as ab B(cb / ab, cs / as), in bytes.
double Reference(int32_t mode, int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  const double b = ab == 0 ? 0 : static_cast<double>(cb) / ab;
  const double s = as == 0 ? 0 : static_cast<double>(cs) / as;
  return (1 - ab / 255.0) * cs + as * ab / 255.0 * Curve(mode, b, s);
}

// Each additive stage against the formula on fractions over valid premultiplied bytes, within
// two units. Dodge and burn stay within two only because they divide exact products (a
// rounded product before the division was up to 35 units off where the source is nearly
// full or empty); soft light unpremultiplies the backdrop to a byte first, which is what its
// bound of 3 allows for.
TEST(BlendFormulasTest, AdditiveStagesFollowTheFractionFormula) {
  for (const ModeCase& c : kModes) {
    double worst = 0;
    int64_t far = 0;
    for (int32_t ab = 0; ab < 256; ab += 3) {
      for (int32_t cb = 0; cb <= ab; cb += 3) {
        for (int32_t as = 0; as < 256; as += 3) {
          for (int32_t cs = 0; cs <= as; cs += 2) {
            const double want = Reference(c.mode, ab, cb, as, cs);
            const double error = std::abs(c.additive(ab, cb, as, cs) - want);
            worst = std::max(worst, error);
            if (error > 2) ++far;
          }
        }
      }
    }
    const double bound = c.mode == kBlendSoftLight ? 3.0 : 2.0;
    EXPECT_LE(worst, bound) << "mode " << c.mode << ", " << far << " samples beyond 2";
  }
}

// Group buffers hold colour above alpha: any four bytes give a byte, with no division by zero
// and no overflow (the sanitized build reports either).
TEST(BlendFormulasTest, AnyBytesGiveAByte) {
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    const int32_t v = static_cast<int32_t>(random());
    const int32_t ab = v & 255, cb = (v >> 8) & 255, as = (v >> 16) & 255, cs = (v >> 24) & 255;
    for (const ModeCase& c : kModes) {
      for (BlendFunction f : {c.additive, c.subtractive}) {
        const int32_t out = f(ab, cb, as, cs);
        ASSERT_GE(out, 0);
        ASSERT_LE(out, 255);
      }
    }
  }
  // The guarded corners: dodge with cs = as, burn with cs = 0, soft light over a zero alpha.
  for (int32_t x = 0; x < 256; ++x) {
    EXPECT_EQ(ColorDodge(x, 255, x, x), x);
    EXPECT_EQ(ColorBurn(x, 255, 255, 0), 0);
    EXPECT_GE(SoftLight(0, x, 255, 255), 0);
    EXPECT_GE(SoftLightSubtractive(0, x, x, 255 - x), 0);
  }
}

}  // namespace
}  // namespace scryva
