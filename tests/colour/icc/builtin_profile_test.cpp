// The built-in profiles and the device spaces: the values they promise, their use as sources
// and destinations, and agreement with the reference colour engine's own sRGB.

#include "colour/icc/builtin_profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "colour/icc/icc_converters.h"
#include "colour/icc/icc_signature.h"
#include "colour/icc/icc_transform_builder.h"
#include "colour/icc/synthesised_profiles.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

#if SCRYVA_HAVE_LCMS2
#include <lcms2.h>
#endif

namespace scryva {
namespace {

IccProfileColorSpace& AsProfile(const CountedHandle<ColorSpace>& space) {
  return static_cast<IccProfileColorSpace&>(*space);
}

double DeltaE(const Fixed a[3], const Fixed b[3]) {
  const double dl = (a[0] - b[0]) * 100.0 / 65536;
  const double da = (a[1] - b[1]) * 255.0 / 65536;
  const double db = (a[2] - b[2]) * 255.0 / 65536;
  return std::sqrt(dl * dl + da * da + db * db);
}

TEST(BuiltInProfileTest, SrgbIsParsedOncePerSlot) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    CountedHandle<ColorSpace> slot;
    const CountedHandle<ColorSpace> first = GetDefaultSrgbColorSpace(ctx, slot);
    const CountedHandle<ColorSpace> second = GetDefaultSrgbColorSpace(ctx, slot);
    EXPECT_EQ(first.Get(), second.Get());
    const IccProfileColorSpace& srgb = AsProfile(first);
    EXPECT_EQ(srgb.version, 0x02100000u);
    EXPECT_EQ(srgb.device_class, kIccMonitor);
    EXPECT_EQ(srgb.pcs, kIccXyz);
    EXPECT_EQ(srgb.colorants[1]->y, 46981);
    EXPECT_NEAR(srgb.media_white->x / 65536.0, 0.9505, 1e-4);
    // The three tone curves are one sampled curve of 1,024 entries.
    EXPECT_EQ(srgb.curves[kIccRedTrc]->kind, IccCurveKind::kSampled);
    EXPECT_EQ(srgb.curves[kIccRedTrc]->samples->Count(), 1024u);
    // A monitor profile's media white is its illuminant.
    Fixed white[3];
    MediaWhitePoint(srgb, white);
    EXPECT_EQ(white[0], srgb.illuminant[0]);
  });
}

TEST(BuiltInProfileTest, DeviceSpacesAreMadeOnceWithTheirModels) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    DocumentColorContext colors;
    const CountedHandle<ColorSpace> rgb = GetDeviceColorSpace(ctx, colors, kDeviceRgb);
    EXPECT_EQ(rgb.Get(), GetDeviceColorSpace(ctx, colors, kDeviceRgb).Get());
    EXPECT_FALSE(GetDeviceColorSpace(ctx, colors, 3));
    EXPECT_EQ(AsProfile(rgb).curves[kIccRedTrc]->kind, IccCurveKind::kGamma);
    // RGB white to XYZ: the D50 white.
    IccProfileHandle lab = MakeReferenceLabProfile(ctx);
    IccTransformHandle to_lab = BuildIccTransform(AsProfile(rgb), *lab, kIntentRelative, 0, false, false);
    Fixed white[4] = {kFixedOne, kFixedOne, kFixedOne, 0};
    RunStages(*to_lab, white);
    EXPECT_NEAR(white[0], kFixedOne, 100);
    EXPECT_NEAR(white[1], 128 * kFixedOne / 255, 200);
    EXPECT_NEAR(white[2], 128 * kFixedOne / 255, 200);

    const ColorSpaceRef gray = MakeDeviceGrayRef(ctx, colors);
    EXPECT_EQ(gray.family, kColorFamilyBasic);
    EXPECT_EQ(gray.component_count, 1);
    EXPECT_EQ(gray.space.Get(), GetDeviceColorSpace(ctx, colors, kDeviceGray).Get());
    EXPECT_EQ(gray.initial_color[0], 0);
    EXPECT_FALSE(gray.paints_nothing);

    const CountedHandle<ColorSpace> cmyk = GetDeviceColorSpace(ctx, colors, kDeviceCmyk);
    const IccProfileColorSpace& printer = AsProfile(cmyk);
    EXPECT_TRUE(cmyk->IsSubtractive());
    EXPECT_EQ(printer.device_class, kIccPrinter);
    ASSERT_TRUE(printer.luts[kIccA2B1]);
    EXPECT_TRUE(printer.luts[kIccA2B0]->IsLegacy());
    EXPECT_EQ(static_cast<const IccLutTransform&>(*printer.luts[kIccA2B0]).grid_points, 2);
    EXPECT_EQ(static_cast<const IccLutTransform&>(*printer.luts[kIccB2A2]).grid_points, 7);
    EXPECT_TRUE(IsOutputCapable(printer));
  });
}

TEST(BuiltInProfileTest, CmykCornersAndRoundTrip) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    DocumentColorContext colors;
    IccProfileColorSpace& cmyk = AsProfile(GetDeviceColorSpace(ctx, colors, kDeviceCmyk));
    IccProfileHandle lab = MakeReferenceLabProfile(ctx);
    IccTransformHandle to_lab = BuildIccTransform(cmyk, *lab, kIntentRelative, 0, false, false);
    Fixed paper[4] = {0, 0, 0, 0};
    RunStages(*to_lab, paper);
    EXPECT_NEAR(paper[0], kFixedOne, 4);
    EXPECT_NEAR(paper[1], 128 * kFixedOne / 255, 2);
    EXPECT_NEAR(paper[2], 128 * kFixedOne / 255, 2);
    Fixed black[4] = {0, 0, 0, kFixedOne};
    RunStages(*to_lab, black);
    EXPECT_NEAR(black[0], 31 * kFixedOne / 255, 2);

    // Lab to CMYK to Lab over the Lab images of a 9^4 CMYK grid.
    IccTransformHandle to_cmyk = BuildIccTransform(*lab, cmyk, kIntentRelative, 0, false, false);
    std::vector<double> errors;
    for (int index = 0; index < 9 * 9 * 9 * 9; ++index) {
      Fixed v[4];
      int rest = index;
      for (Fixed& component : v) {
        component = std::min(kFixedOne, (rest % 9) * kFixedOne / 8);
        rest /= 9;
      }
      RunStages(*to_lab, v);
      const Fixed target[3] = {v[0], v[1], v[2]};
      v[3] = 0;
      RunStages(*to_cmyk, v);
      RunStages(*to_lab, v);
      errors.push_back(DeltaE(target, v));
    }
    std::sort(errors.begin(), errors.end());
    const double median = errors[errors.size() / 2];
    const double p95 = errors[errors.size() * 95 / 100];
    EXPECT_LE(median, 3.0);
    EXPECT_LE(p95, 8.0);
  });
}

#if SCRYVA_HAVE_LCMS2
TEST(BuiltInProfileTest, BothParseInTheReferenceAndSrgbMatchesItsOwn) {
  for (std::span<const uint8_t> bytes : {BuiltInSrgbProfile(), BuiltInCmykProfile()}) {
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    ASSERT_NE(profile, nullptr);
    cmsCloseProfile(profile);
  }
  const std::span<const uint8_t> srgb_bytes = BuiltInSrgbProfile();
  cmsHPROFILE ours = cmsOpenProfileFromMem(srgb_bytes.data(), static_cast<cmsUInt32Number>(srgb_bytes.size()));
  cmsHPROFILE theirs = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM a = cmsCreateTransform(ours, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  cmsHTRANSFORM b = cmsCreateTransform(theirs, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  double worst = 0;
  for (int r = 0; r < 17; ++r) {
    for (int g = 0; g < 17; ++g) {
      for (int bl = 0; bl < 17; ++bl) {
        const double rgb[3] = {r / 16.0, g / 16.0, bl / 16.0};
        cmsCIELab x, y;
        cmsDoTransform(a, rgb, &x, 1);
        cmsDoTransform(b, rgb, &y, 1);
        worst = std::max(worst, cmsDeltaE(&x, &y));
      }
    }
  }
  EXPECT_LE(worst, 0.5);
  cmsDeleteTransform(a);
  cmsDeleteTransform(b);
  cmsCloseProfile(ours);
  cmsCloseProfile(theirs);
  cmsCloseProfile(lab);
}
#endif

}  // namespace
}  // namespace scryva
