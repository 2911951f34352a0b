#pragma once
// The CIE-based families (CalGray, CalRGB, Lab) and ICCBased spaces, turned into profiles.

#include "colour/spaces/color_space_factory.h"

namespace scryva {

enum CieSpaceKind : int32_t { kCieCalGray = 3, kCieCalRgb = 4, kCieLab = 6 };

// The profile synthesised from a CalGray, CalRGB or Lab dictionary. A Lab space read for a
// 16-bit image has its a and b ranges halved. Runtime code 2 for a missing or malformed
// WhitePoint and malformed optional entries.
IccProfileHandle ReadCieColorSpace(EngineContext& ctx, const PdfObject& dictionary, int32_t kind,
                                   bool sixteen_bit);

// The profile of an ICCBased stream: its data parsed, "N" checked against the profile and
// "Range" stored. Runtime code 2 when they disagree, the parser's codes otherwise.
IccProfileHandle MakeIccBasedProfile(EngineContext& ctx, const PdfObject& stream);

// The builders of the resolution table. A CIE or ICC space comes from the document's caches
// (built once per dictionary or stream, and per 16-bit flag for Lab), unless the request's
// objects come from a content stream; a failed build caches nothing.
ColorSpaceResolution BuildCieSpace(const ColorSpaceRequest& request,
                                   const std::optional<ColorSpaceArrayView>& view, int32_t kind,
                                   int32_t flags);
ColorSpaceResolution BuildCalGraySpace(const ColorSpaceRequest& request,
                                       const std::optional<ColorSpaceArrayView>& view,
                                       int32_t flags);
ColorSpaceResolution BuildCalRgbSpace(const ColorSpaceRequest& request,
                                      const std::optional<ColorSpaceArrayView>& view,
                                      int32_t flags);
ColorSpaceResolution BuildLabSpace(const ColorSpaceRequest& request,
                                   const std::optional<ColorSpaceArrayView>& view, int32_t flags);
// An unusable profile falls back to the stream's Alternate, or to the device space of "N";
// while resolving a Default space the failure passes on so the Default is ignored instead.
ColorSpaceResolution BuildIccBasedSpace(const ColorSpaceRequest& request,
                                        const std::optional<ColorSpaceArrayView>& view,
                                        int32_t flags);
// The document's device spaces; no Default space applies here.
ColorSpaceResolution BuildDeviceSpace(const ColorSpaceRequest& request, int32_t device_kind);
ColorSpaceResolution BuildDeviceGraySpace(const ColorSpaceRequest& request);
ColorSpaceResolution BuildDeviceRgbSpace(const ColorSpaceRequest& request);
ColorSpaceResolution BuildDeviceCmykSpace(const ColorSpaceRequest& request);

}  // namespace scryva
