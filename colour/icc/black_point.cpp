#include "colour/icc/black_point.h"

#include <algorithm>

#include "colour/icc/icc_signature.h"
#include "colour/icc/icc_transform_builder.h"
#include "colour/icc/synthesised_profiles.h"
#include "runtime/typed_buffer.h"

namespace scryva {

namespace {

IccTransformHandle Between(IccProfileColorSpace& from, IccProfileColorSpace& to, int32_t intent) {
  return BuildIccTransform(from, to, intent, 0, false, false);
}

}  // namespace

Fixed DeviceBlackEstimate(IccTransform& first, IccTransform* second, Fixed* lab) {
  Fixed black[kIccMaxChannels] = {};
  Fixed white[kIccMaxChannels] = {};
  switch (first.source_space) {
    case kIccCmyk:
      for (int i = 0; i < 4; ++i) black[i] = kFixedOne;
      break;
    case kIccGray:
    case kIccRgb:
    case kIccXyz:
      for (int i = 0; i < 3; ++i) white[i] = kFixedOne;
      break;
    case kIccLab:
    case kIccYCbCr:
      black[1] = black[2] = white[1] = white[2] = 0x8000;
      white[0] = kFixedOne;
      break;
    default:
      return 0;
  }
  for (Fixed* v : {black, white}) {
    RunStages(first, v);
    if (second != nullptr) RunStages(*second, v);
  }
  Fixed* darker = black[0] < white[0] ? black : white;
  if (first.source_space == kIccCmyk) darker[1] = darker[2] = 0x8000;
  darker[0] = std::min<Fixed>(darker[0], 0x8000);
  if (lab != nullptr) {
    for (int i = 0; i < 3; ++i) lab[i] = darker[i];
  }
  return darker[0];
}

Fixed SourceBlackPoint(IccProfileColorSpace& profile, int32_t intent) {
  EngineContext& ctx = profile.Context();
  IccProfileHandle reference = MakeReferenceLabProfile(ctx);
  IccTransformHandle to_lab = Between(profile, *reference, intent);
  if (IsOutputCapable(profile) && profile.color_space == kIccCmyk) {
    IccTransformHandle to_device = Between(*reference, profile, kIntentPerceptual);
    return DeviceBlackEstimate(*to_device, to_lab.Get(), nullptr);
  }
  return DeviceBlackEstimate(*to_lab, nullptr, nullptr);
}

Fixed DestinationBlackPoint(IccProfileColorSpace& profile, int32_t intent) {
  EngineContext& ctx = profile.Context();
  const uint32_t space = profile.color_space;
  const bool no_a2b = !profile.luts[kIccA2B0] && !profile.luts[kIccA2B1] && !profile.luts[kIccA2B2];
  const bool no_b2a = !profile.luts[kIccB2A0] && !profile.luts[kIccB2A1] && !profile.luts[kIccB2A2];
  if (((space == kIccGray || space == kIccRgb) && (no_a2b || no_b2a)) ||
      (space != kIccGray && space != kIccRgb && space != kIccCmyk)) {
    return intent == kIntentAbsolute ? 0 : SourceBlackPoint(profile, intent);
  }
  IccProfileHandle reference = MakeReferenceLabProfile(ctx);
  IccTransformHandle to_lab = Between(profile, *reference, kIntentRelative);
  Fixed estimate[3] = {0, 0x8000, 0x8000};
  if (intent == kIntentRelative) {
    if (space == kIccCmyk) {
      IccTransformHandle round = Between(*reference, profile, kIntentPerceptual);
      DeviceBlackEstimate(*round, to_lab.Get(), estimate);
    } else if (space == kIccRgb) {
      DeviceBlackEstimate(*to_lab, nullptr, estimate);
    }
  }
  IccTransformHandle to_device = Between(*reference, profile, intent);
  return FitDestinationBlack(*to_device, *to_lab, estimate, intent);
}

Fixed FitDestinationBlack(IccTransform& to_device, IccTransform& to_lab, const Fixed estimate[3],
                          int32_t intent) {
  EngineContext& ctx = to_device.Context();
  const Fixed l0 = estimate[0];
  const Fixed room = kFixedOne - l0;
  Fixed da = 0;
  Fixed db = 0;
  if (room > 0) {
    da = std::clamp<Fixed>(FixedDiv(estimate[1] - 0x8000, room), -0x8000, 0x8000);
    db = std::clamp<Fixed>(FixedDiv(estimate[2] - 0x8000, room), -0x8000, 0x8000);
  }
  IntArray ramp(ctx, 256);
  for (int32_t k = 0; k < 256; ++k) {
    const Fixed l = k * 65536 / 255;
    Fixed v[kIccMaxChannels] = {l, FixedMul(da, kFixedOne - l) + 0x8000,
                                FixedMul(db, kFixedOne - l) + 0x8000, 0};
    RunStages(to_device, v);
    RunStages(to_lab, v);
    ramp[static_cast<size_t>(k)] = v[0];
  }
  for (int32_t k = 254; k >= 0; --k) {
    ramp[static_cast<size_t>(k)] = std::min(ramp[static_cast<size_t>(k)], ramp[static_cast<size_t>(k + 1)]);
  }
  const Fixed lo = ramp[0];
  const Fixed hi = ramp[255];
  if (lo >= hi) return 0;
  if (intent == kIntentRelative) {
    const Fixed limit = lo + FixedMul(13107, hi - lo);
    bool straight = true;
    for (int32_t k = 0; k < 256 && straight; ++k) {
      const Fixed input = k * 65536 / 255;
      if (input > limit && std::abs(input - ramp[static_cast<size_t>(k)]) > 2621) straight = false;
    }
    if (straight) return l0;
  }
  const Fixed window_lo = intent == kIntentRelative ? 6553 : 1966;
  const Fixed window_hi = intent == kIntentRelative ? 0x8000 : 0x4000;
  const Fixed scale = FixedDiv(kFixedOne, hi - lo);
  Fixed n = 0, sx = 0, sx2 = 0, sx3 = 0, sx4 = 0, sy = 0, sxy = 0, sx2y = 0;
  for (int32_t k = 1; k <= 254; ++k) {
    const Fixed x = 257 * k;
    const Fixed y = FixedMul(ramp[static_cast<size_t>(k)] - lo, scale);
    if (y < window_lo || y >= window_hi) continue;
    const Fixed x2 = FixedMul(x, x);
    n += kFixedOne;
    sx += x;
    sx2 += x2;
    sx3 += FixedMul(x2, x);
    sx4 += FixedMul(x2, x2);
    sy += y;
    sxy += FixedMul(x, y);
    sx2y += FixedMul(x2, y);
  }
  if (n < 3 * kFixedOne) return 0;
  ColorMatrix normal;
  const Fixed rows[3][3] = {{sx4, sx3, sx2}, {sx3, sx2, sx}, {sx2, sx, n}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) normal.m[r][c] = rows[r][c];
  }
  if (!normal.Invert()) return 0;
  Fixed p = sx2y, q = sxy, r = sy;
  normal.Apply(p, q, r);
  Fixed x = 0;
  if (std::abs(p) <= 1) {
    if (q <= 1) return 0;
    x = FixedDiv(-r, q);
  } else {
    const Fixed d = FixedMul(q, q) - 4 * FixedMul(p, r);
    if (d <= 0) return 0;
    x = FixedDiv(FixedSqrt(d) - q, 2 * p);
  }
  return std::clamp<Fixed>(x, 0, 0x8000);
}

}  // namespace scryva
