#pragma once
// Estimates of the darkest colour a profile reaches, as a lightness in the encoded scale
// (L*/100, limited to 0.5), for black-point compensation.

#include "colour/icc/icc_profile.h"
#include "colour/icc/icc_transform.h"

namespace scryva {

// The black of `profile` as a source: device black taken to Lab (for an output-capable CMYK
// profile, Lab black taken through the CMYK space and back).
Fixed SourceBlackPoint(IccProfileColorSpace& profile, int32_t intent);
// The black of `profile` as a destination: for tabled RGB, gray and CMYK profiles the black
// of a fitted Lab round trip, otherwise the source estimate (0 for absolute colorimetry).
Fixed DestinationBlackPoint(IccProfileColorSpace& profile, int32_t intent);
// Device black and white through `first` (and `second`); the darker of the two results.
// `lab` (three values) receives it when given.
Fixed DeviceBlackEstimate(IccTransform& first, IccTransform* second, Fixed* lab);
// Where a quadratic fitted to the lower part of a Lab round trip (through `to_device` and
// back through `to_lab`) meets lightness 0, starting from `estimate` (L, a, b).
Fixed FitDestinationBlack(IccTransform& to_device, IccTransform& to_lab, const Fixed estimate[3],
                          int32_t intent);

}  // namespace scryva
