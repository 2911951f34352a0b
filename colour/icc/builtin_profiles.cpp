#include "colour/icc/builtin_profiles.h"

#include "colour/color_space_family.h"
#include "colour/icc/synthesised_profiles.h"
#include "pdf/io/memory_data_source.h"

namespace scryva {

extern const uint8_t kBuiltInSrgbProfileData[];
extern const size_t kBuiltInSrgbProfileDataSize;
extern const uint8_t kBuiltInCmykProfileData[];
extern const size_t kBuiltInCmykProfileDataSize;

std::span<const uint8_t> BuiltInSrgbProfile() {
  return {kBuiltInSrgbProfileData, kBuiltInSrgbProfileDataSize};
}

std::span<const uint8_t> BuiltInCmykProfile() {
  return {kBuiltInCmykProfileData, kBuiltInCmykProfileDataSize};
}

namespace {

CountedHandle<ColorSpace> ParseBuiltIn(EngineContext& ctx, std::span<const uint8_t> bytes) {
  DataSourceHandle source = MakeCounted<MemoryDataSource>(ctx, ctx, bytes.data(), bytes.size());
  IccProfileHandle profile = ParseIccProfile(ctx, source);
  return CountedHandle<ColorSpace>(profile);
}

}  // namespace

CountedHandle<ColorSpace> GetDefaultSrgbColorSpace(EngineContext& ctx, CountedHandle<ColorSpace>& slot) {
  if (!slot) slot = ParseBuiltIn(ctx, BuiltInSrgbProfile());
  return slot;
}

CountedHandle<ColorSpace> GetDeviceColorSpace(EngineContext& ctx, DocumentColorContext& colors,
                                              int32_t kind) {
  static constexpr Fixed kBlack[3] = {0, 0, 0};
  switch (kind) {
    case kDeviceGray:
      if (!colors.device_gray) {
        colors.device_gray = CountedHandle<ColorSpace>(MakeCalGrayProfile(ctx, kDeviceWhite, kBlack, kDeviceGamma));
      }
      return colors.device_gray;
    case kDeviceRgb:
      if (!colors.device_rgb) {
        const Fixed gammas[3] = {kDeviceGamma, kDeviceGamma, kDeviceGamma};
        colors.device_rgb = CountedHandle<ColorSpace>(
            MakeCalRgbProfile(ctx, kDeviceWhite, kBlack, kDeviceRgbColorants, gammas, false));
      }
      return colors.device_rgb;
    case kDeviceCmyk:
      if (!colors.device_cmyk) colors.device_cmyk = ParseBuiltIn(ctx, BuiltInCmykProfile());
      return colors.device_cmyk;
    default:
      return {};
  }
}

ColorSpaceRef MakeDeviceGrayRef(EngineContext& ctx, DocumentColorContext& colors) {
  ColorSpaceRef ref;
  ref.family = kColorFamilyBasic;
  ref.space = GetDeviceColorSpace(ctx, colors, kDeviceGray);
  ref.component_count = 1;
  ref.initial_color = ZeroInitialColor().data();
  return ref;
}

}  // namespace scryva
