#pragma once
// Profiles built in memory from the parameters of the CIE-based colour spaces (CalGray,
// CalRGB, Lab) and of the device gray and RGB spaces; the transform builder treats them like
// parsed ones. Every one is a 'spac' profile of version 2.1.0 without a data source.

#include <cstdint>

#include "colour/icc/icc_curve.h"
#include "colour/icc/icc_lut_tag.h"
#include "colour/icc/icc_profile.h"
#include "runtime/fixed.h"

namespace scryva {

// The white of the adapted CalRGB space and of the device spaces.
inline constexpr Fixed kAdaptationD50[3] = {63189, 65536, 54060};

// Y = (1 - k) X^g + k: a pure gamma for k = 0, otherwise a parametric curve of type 2.
// Runtime code 2 for k outside [0, 1.0], or g = 0 with k.
IccCurveHandle MakeGammaCurve(EngineContext& ctx, Fixed gamma, Fixed black_level);

// `black` is X, Y, Z or null. Runtime code 2 for a black level out of range.
IccProfileHandle MakeCalGrayProfile(EngineContext& ctx, const Fixed white[3], const Fixed* black,
                                    Fixed gamma);
// `colorants` holds the X, Y, Z of red, green and blue. With `adapt` the colorants and the
// black are taken to D50 by the Bradford adaptation and the black levels found through the
// colorants' inverse (runtime code 2 when either fails); without, the illuminant is the white
// and the black's components are the channels' black levels.
IccProfileHandle MakeCalRgbProfile(EngineContext& ctx, const Fixed white[3], const Fixed* black,
                                   const Fixed colorants[3][3], const Fixed gammas[3], bool adapt);
// A Lab space whose Range is `range` (L min, L max, a min, a max, b min, b max); the black
// point is accepted and not used.
IccProfileHandle MakeLabProfile(EngineContext& ctx, const Fixed white[3], const Fixed* black,
                                const Fixed range[6]);
// The Lab space of the black-point estimates: D50, full range.
IccProfileHandle MakeReferenceLabProfile(EngineContext& ctx);
// The Lab space's one table: L passes, a and b are clamped to the Range.
CountedHandle<IccLut8> MakeLabRangeLut(EngineContext& ctx, const Fixed range[6]);

}  // namespace scryva
