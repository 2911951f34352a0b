#pragma once
// Two small helpers of the image sampling set-up that live with the curve code: the even
// subdivision count of a fraction, and the normalisation of a row of filter weights.

#include <cstdint>
#include <span>

#include "runtime/fixed.h"

namespace scryva {

// 32 for t >= 1.0; otherwise 32 t rounded, at least 2, made even by adding one.
int32_t SubdivisionCount(Fixed t);

// Scales weights[first..last] by 1 / sum unless sum is 0 or already 1.0 (as FixedDiv sees it),
// and stores the sum of the scaled weights. Indexes outside the span are ignored.
void NormalizeWeights(std::span<Fixed> weights, Fixed& sum, int32_t first, int32_t last);

}  // namespace scryva
