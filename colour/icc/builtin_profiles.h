#pragma once
// The profiles the program brings itself: the sRGB output space and the device spaces
// (gray and RGB synthesised, CMYK from a built-in profile).

#include <cstddef>
#include <cstdint>
#include <span>

#include "colour/document_color_context.h"
#include "colour/icc/icc_profile.h"
#include "runtime/counted_handle.h"

namespace scryva {

// The bytes of the built-in profiles.
std::span<const uint8_t> BuiltInSrgbProfile();
std::span<const uint8_t> BuiltInCmykProfile();

// The sRGB output space of `slot`, parsed into it the first time.
CountedHandle<ColorSpace> GetDefaultSrgbColorSpace(EngineContext& ctx, CountedHandle<ColorSpace>& slot);

enum DeviceSpaceKind : int32_t { kDeviceGray = 0, kDeviceRgb = 1, kDeviceCmyk = 2 };
// The document's device gray, RGB or CMYK space, made the first time; empty for another kind.
CountedHandle<ColorSpace> GetDeviceColorSpace(EngineContext& ctx, DocumentColorContext& colors,
                                              int32_t kind);

// The device gray space as a resolved colour space: what paints a colour whose space holds
// no object (an uncoloured pattern without underlying space, a solid paint's default).
ColorSpaceRef MakeDeviceGrayRef(EngineContext& ctx, DocumentColorContext& colors);

// The device parameters: the D50 white, 2.2 gamma and the sRGB primaries relative to D50.
inline constexpr Fixed kDeviceWhite[3] = {63189, 65536, 54061};
inline constexpr Fixed kDeviceGamma = 144179;
inline constexpr Fixed kDeviceRgbColorants[3][3] = {
    {28578, 14581, 912}, {25241, 46980, 6362}, {9376, 3972, 46799}};

}  // namespace scryva
