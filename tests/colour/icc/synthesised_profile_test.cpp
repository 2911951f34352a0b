// Profiles made from CIE colour-space parameters.

#include "colour/icc/synthesised_profiles.h"

#include <gtest/gtest.h>

#include "colour/icc/black_point.h"
#include "colour/icc/icc_signature.h"
#include "colour/icc/icc_transform_builder.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

const Fixed kD65[3] = {62289, 65536, 71372};  // 0.9505, 1.0, 1.0891

TEST(SynthesisedProfileTest, GammaCurvesAndBlackLevels) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    const Fixed black[3] = {3277, 3277, 3277};  // 0.05
    IccProfileHandle pure = MakeCalGrayProfile(ctx, kAdaptationD50, nullptr, 144179);
    EXPECT_EQ(pure->curves[kIccGrayTrc]->kind, IccCurveKind::kGamma);
    EXPECT_EQ(pure->device_class, kIccColorSpaceClass);
    EXPECT_EQ(pure->version, 0x02100000u);
    IccProfileHandle lifted = MakeCalGrayProfile(ctx, kAdaptationD50, black, 144179);
    const IccCurve& curve = *lifted->curves[kIccGrayTrc];
    EXPECT_EQ(curve.kind, IccCurveKind::kParametric2);
    EXPECT_EQ(curve.c, 3277);
    // A black level of exactly 1.0 is accepted; one unit more is not, nor a gamma of 0.
    EXPECT_NO_ENGINE_ERROR(ctx, MakeGammaCurve(ctx, kFixedOne, kFixedOne));
    EXPECT_RUNTIME_ERROR(ctx, MakeGammaCurve(ctx, kFixedOne, kFixedOne + 1), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx, MakeGammaCurve(ctx, 0, 3277), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx, MakeGammaCurve(ctx, kFixedOne, -1), kMalformed);
  });
}

TEST(SynthesisedProfileTest, CalRgbAdaptsToD50) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    const Fixed identity[3][3] = {{kFixedOne, 0, 0}, {0, kFixedOne, 0}, {0, 0, kFixedOne}};
    const Fixed gammas[3] = {kFixedOne, kFixedOne, kFixedOne};
    // At D50 the adaptation is the identity: colorants unchanged.
    IccProfileHandle d50 = MakeCalRgbProfile(ctx, kAdaptationD50, nullptr, identity, gammas, true);
    EXPECT_NEAR(d50->colorants[0]->x, kFixedOne, 8);
    EXPECT_NEAR(d50->colorants[0]->y, 0, 8);
    // At D65 the colorants become the columns of the Bradford matrix, so the white (1, 1, 1)
    // lands on D50.
    IccProfileHandle d65 = MakeCalRgbProfile(ctx, kD65, nullptr, identity, gammas, true);
    EXPECT_EQ(d65->illuminant[0], kAdaptationD50[0]);
    ColorMatrix bradford;
    ASSERT_TRUE(BradfordAdaptation(bradford, kD65, kAdaptationD50));
    EXPECT_NEAR(d65->colorants[0]->x, bradford.m[0][0], 4);
    EXPECT_NEAR(d65->colorants[1]->x, bradford.m[0][1], 4);
    EXPECT_NEAR(d65->colorants[2]->z, bradford.m[2][2], 4);
    IccProfileHandle lab = MakeReferenceLabProfile(ctx);
    IccTransformHandle t = BuildIccTransform(*d65, *lab, kIntentRelative, 0, false, false);
    // The D65 white at 90 % is a neutral at D50.
    Fixed white[4] = {FixedMul(kD65[0], 58982), FixedMul(kD65[1], 58982), FixedMul(kD65[2], 58982), 0};
    RunStages(*t, white);
    EXPECT_NEAR(white[1], 128 * kFixedOne / 255, 64);
    EXPECT_NEAR(white[2], 128 * kFixedOne / 255, 64);
    // Colorants that cannot be inverted: code 2.
    const Fixed flat[3][3] = {{kFixedOne, 0, 0}, {kFixedOne, 0, 0}, {0, 0, kFixedOne}};
    EXPECT_RUNTIME_ERROR(ctx, MakeCalRgbProfile(ctx, kD65, nullptr, flat, gammas, true), kMalformed);
  });
}

TEST(SynthesisedProfileTest, LabClampsToItsRangeAndPassesNeutralsUnchanged) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    const Fixed range[6] = {0, 100 * kFixedOne, -50 * kFixedOne, 50 * kFixedOne, -128 * kFixedOne, 127 * kFixedOne};
    IccProfileHandle narrow = MakeLabProfile(ctx, kAdaptationD50, nullptr, range);
    EXPECT_EQ(narrow->Range().size(), 6u);
    IccProfileHandle reference = MakeReferenceLabProfile(ctx);
    IccTransformHandle t = BuildIccTransform(*narrow, *reference, kIntentRelative, 0, false, false);
    auto encoded_a = [](double a_star) { return static_cast<Fixed>((a_star + 128) / 255 * 65536); };
    Fixed low[4] = {kFixedOne / 2, encoded_a(-77), encoded_a(0), 0};
    Fixed high[4] = {kFixedOne / 2, encoded_a(101.5), encoded_a(0), 0};
    RunStages(*t, low);
    RunStages(*t, high);
    EXPECT_NEAR(low[1] * 255.0 / 65536 - 128, -50, 0.6);
    EXPECT_NEAR(high[1] * 255.0 / 65536 - 128, 50, 0.6);
    // Through the full-range table twice (the reference profile into itself, as the black
    // point estimates do), a colour keeps its a* and b*: 8-bit Lab tables are read unscaled.
    IccTransformHandle round = BuildIccTransform(*reference, *MakeReferenceLabProfile(ctx), kIntentRelative, 0, false, false);
    Fixed colour[4] = {kFixedOne / 2, encoded_a(77.5), encoded_a(-30), 0};
    RunStages(*round, colour);
    EXPECT_NEAR(colour[1] * 255.0 / 65536 - 128, 77.5, 0.05);
    EXPECT_NEAR(colour[2] * 255.0 / 65536 - 128, -30, 0.05);
  });
}

}  // namespace
}  // namespace scryva
