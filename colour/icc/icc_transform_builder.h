#pragma once
// Builds the transform between two profiles: the source's device-to-connection-space stages,
// the glue between the two connection spaces (encoding, white points, absolute scaling,
// black-point compensation) and the destination's connection-space-to-device stages.

#include <cstdint>

#include "colour/icc/icc_profile.h"
#include "colour/icc/icc_transform.h"

namespace scryva {

// Rendering intents as the profiles number them.
inline constexpr int32_t kIntentPerceptual = 0;
inline constexpr int32_t kIntentRelative = 1;
inline constexpr int32_t kIntentSaturation = 2;
inline constexpr int32_t kIntentAbsolute = 3;

// The transform from `source` to `destination`. Cache kind kConverterForValues gives it a
// result cache. With `split`, the main chain ends in the destination's linear values and the
// caller applies the encode chain itself. Runtime code 2 for profiles outside the accepted
// versions, classes and spaces, a missing tag for a direction, channel counts that do not
// fit, colorants that cannot be inverted, or a compensation that would overflow; code 0 for
// memory (which inside the black-point estimates only turns compensation off).
IccTransformHandle BuildIccTransform(IccProfileColorSpace& source,
                                     IccProfileColorSpace& destination, int32_t intent,
                                     int32_t cache_kind, bool split, bool compensate_black);

// The stages of one profile in one direction (forward: device to connection space),
// chosen among its tags by intent.
void AppendProfileStages(IccTransform& transform, bool forward, IccProfileColorSpace& profile,
                         int32_t intent, bool split);
void AppendLutStages(IccTransform& transform, bool forward, const IccProfileColorSpace& profile,
                     IccLutTag& tag, bool split);
void AppendMatrixTrcStages(IccTransform& transform, bool forward,
                           const IccProfileColorSpace& profile, bool split);
void AppendGrayTrcStages(IccTransform& transform, bool forward,
                         const IccProfileColorSpace& profile, bool split);

// The white of absolute colorimetry: the connection-space illuminant for monitor profiles
// and profiles without 'wtpt', the 'wtpt' otherwise.
void MediaWhitePoint(const IccProfileColorSpace& profile, Fixed white[3]);

}  // namespace scryva
