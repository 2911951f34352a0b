#include "colour/icc/synthesised_profiles.h"

#include "colour/icc/color_matrix.h"
#include "colour/icc/icc_signature.h"
#include "colour/icc/icc_xyz.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

IccProfileHandle NewSpaceProfile(EngineContext& ctx, uint32_t data_space, int32_t components,
                                 uint32_t pcs, const Fixed illuminant[3]) {
  IccProfileHandle profile = MakeCounted<IccProfileColorSpace>(ctx, ctx);
  profile->version = 0x02100000;
  profile->device_class = kIccColorSpaceClass;
  profile->SetDataColorSpace(data_space, components);
  profile->pcs = pcs;
  for (int i = 0; i < 3; ++i) profile->illuminant[i] = illuminant[i];
  return profile;
}

SharedTableHandle Table256(EngineContext& ctx, Fixed lo, Fixed hi) {
  SharedTableHandle table = MakeCounted<IccSampleTable>(ctx, ctx, 256);
  IntArray& samples = table->MutableSamples();
  for (int32_t i = 0; i < 256; ++i) {
    const Fixed x = i * 65536 / 255;
    samples[static_cast<size_t>(i)] = x < lo ? lo : x > hi ? hi : x;
  }
  return table;
}

}  // namespace

IccCurveHandle MakeGammaCurve(EngineContext& ctx, Fixed gamma, Fixed black_level) {
  if (black_level == 0) {
    IccCurveHandle curve = MakeCounted<IccCurve>(ctx, IccCurveKind::kGamma);
    curve->g = gamma;
    return curve;
  }
  if (black_level < 0 || black_level > kFixedOne || gamma == 0) ThrowRuntimeError(ctx, kMalformed);
  IccCurveHandle curve = MakeCounted<IccCurve>(ctx, IccCurveKind::kParametric2);
  curve->g = gamma;
  curve->a = FixedPow(kFixedOne - black_level, FixedDiv(kFixedOne, gamma));
  curve->b = 0;
  curve->c = black_level;
  return curve;
}

IccProfileHandle MakeCalGrayProfile(EngineContext& ctx, const Fixed white[3], const Fixed* black,
                                    Fixed gamma) {
  IccProfileHandle profile = NewSpaceProfile(ctx, kIccGray, 1, kIccXyz, white);
  profile->curves[kIccGrayTrc] = MakeGammaCurve(ctx, gamma, black == nullptr ? 0 : black[0]);
  return profile;
}

IccProfileHandle MakeCalRgbProfile(EngineContext& ctx, const Fixed white[3], const Fixed* black,
                                   const Fixed colorants[3][3], const Fixed gammas[3], bool adapt) {
  Fixed stored[3][3];
  Fixed levels[3] = {};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 3; ++i) stored[c][i] = colorants[c][i];
  }
  IccProfileHandle profile;
  if (!adapt) {
    profile = NewSpaceProfile(ctx, kIccRgb, 3, kIccXyz, white);
    if (black != nullptr) {
      for (int i = 0; i < 3; ++i) levels[i] = black[i];
    }
  } else {
    profile = NewSpaceProfile(ctx, kIccRgb, 3, kIccXyz, kAdaptationD50);
    ColorMatrix adaptation;
    if (!BradfordAdaptation(adaptation, white, kAdaptationD50)) ThrowRuntimeError(ctx, kMalformed);
    for (auto& colorant : stored) adaptation.Apply(colorant[0], colorant[1], colorant[2]);
    Fixed adapted_black[3] = {};
    if (black != nullptr) {
      for (int i = 0; i < 3; ++i) adapted_black[i] = black[i];
      adaptation.Apply(adapted_black[0], adapted_black[1], adapted_black[2]);
    }
    ColorMatrix columns;
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 3; ++r) columns.m[r][c] = stored[c][r];
    }
    if (!columns.Invert()) ThrowRuntimeError(ctx, kMalformed);
    columns.Apply(adapted_black[0], adapted_black[1], adapted_black[2]);
    for (int i = 0; i < 3; ++i) levels[i] = adapted_black[i];
  }
  for (int c = 0; c < 3; ++c) {
    profile->colorants[c] = MakeCounted<IccXyz>(ctx, stored[c][0], stored[c][1], stored[c][2]);
    profile->curves[c] = MakeGammaCurve(ctx, gammas[c], levels[c]);
  }
  return profile;
}

CountedHandle<IccLut8> MakeLabRangeLut(EngineContext& ctx, const Fixed range[6]) {
  CountedHandle<IccLut8> lut = MakeIdentityLut(ctx);
  lut->input_tables.PushBack(Table256(ctx, 0, kFixedOne));
  for (int channel = 1; channel < 3; ++channel) {
    Fixed lo = (range[2 * channel] + 128 * kFixedOne) / 255;
    Fixed hi = (range[2 * channel + 1] + 128 * kFixedOne) / 255;
    if (lo < 1) lo = 0;
    if (hi > 0xFFFF) hi = kFixedOne;
    lut->input_tables.PushBack(Table256(ctx, lo, hi));
  }
  for (int channel = 0; channel < 3; ++channel) {
    lut->output_tables.PushBack(Table256(ctx, 0, kFixedOne));
  }
  return lut;
}

IccProfileHandle MakeLabProfile(EngineContext& ctx, const Fixed white[3], const Fixed*,
                                const Fixed range[6]) {
  IccProfileHandle profile = NewSpaceProfile(ctx, kIccLab, 3, kIccLab, white);
  profile->SetRange({range, 6});
  IccLutTagHandle lut = MakeLabRangeLut(ctx, range);
  profile->luts[kIccA2B0] = lut;
  profile->luts[kIccB2A0] = lut;
  return profile;
}

IccProfileHandle MakeReferenceLabProfile(EngineContext& ctx) {
  static constexpr Fixed kWhite[3] = {63189, 65536, 54061};
  static constexpr Fixed kRange[6] = {0, 100 * kFixedOne, -128 * kFixedOne, 127 * kFixedOne,
                                      -128 * kFixedOne, 127 * kFixedOne};
  return MakeLabProfile(ctx, kWhite, nullptr, kRange);
}

}  // namespace scryva
