#pragma once
// Darken, Lighten, Difference, Exclusion, Overlay and HardLight of one constant paint pixel
// over rows of 4-byte pixels, four pixels at a time in SSE2 lanes. Each gives the bytes of its
// blend:: function exactly, for any four backdrop bytes: the first three compare the two
// products D(ab cs) and D(cb as), which fit 16-bit lanes; Exclusion's products of either sign,
// the hard-light sums (a select between 2 cb cs and a sum of two products, reaching 17 bits)
// and the last step's sum 255 x + (255 - ab) cs do not, and are taken in 32-bit lanes.

#include <cstdint>

namespace scryva {

enum class BlendLaneTerm : int32_t {
  kDarken,
  kLighten,
  kDifference,
  kExclusion,
  kOverlay,
  kHardLight,
  kSoftLight,
};

// Writes the blended pixels (colour bytes 0 to 2, then the paint's alpha) of the first
// n - n % 4 backdrop pixels at `under` into `out` (which may be `under`); `paint` holds the
// paint's bytes in the backdrop's order, alpha last. Answers the pixels done; none without
// SSE2.
int32_t BlendConstantPaintFourPixels(BlendLaneTerm term, uint8_t* out, const uint8_t* under,
                                     int32_t n, const int32_t paint[4]);

}  // namespace scryva
