#include "raster/sampling_weights.h"

#include <algorithm>

namespace scryva {

int32_t SubdivisionCount(Fixed t) {
  if (t >= kFixedOne) return 32;
  int32_t n = (FixedMul(t, 32 * kFixedOne) + kFixedHalf) >> 16;
  n = std::max(n, 2);
  return (n & 1) != 0 ? n + 1 : n;
}

void NormalizeWeights(std::span<Fixed> weights, Fixed& sum, int32_t first, int32_t last) {
  if (sum == 0) return;
  const Fixed reciprocal = FixedDiv(kFixedOne, sum);
  if (reciprocal == kFixedOne) return;
  const int32_t begin = std::max(first, 0);
  const int32_t end = std::min<int64_t>(last, static_cast<int64_t>(weights.size()) - 1);
  Fixed total = 0;
  for (int32_t i = begin; i <= end; ++i) {
    weights[static_cast<size_t>(i)] = FixedMul(weights[static_cast<size_t>(i)], reciprocal);
    total = FixedAddSaturated(total, weights[static_cast<size_t>(i)]);
  }
  sum = total;
}

}  // namespace scryva
