#pragma once
// The first pass of an upright filtered row: each byte position of the window's rows summed
// down the window with its row weights. The weights are a kernel row (int16, 2048ths), the
// samples bytes, so |sum| stays below 2^30 for up to 66 rows and every order of adding gives
// the same exact total.

#include <cstdint>

namespace scryva {

// sums[k] = weights[0] rows[0][k] + ... + weights[taps - 1] rows[taps - 1][k] for k in
// [begin, end); every row holds at least `end` bytes. Sixteen positions at a time where SSE2
// exists, two rows to a multiply; the scalar twin is what the fast loop is tested against.
void SumWindowColumns(const uint8_t* const* rows, const int16_t* weights, int32_t taps,
                      int64_t begin, int64_t end, int32_t* sums);
void SumWindowColumnsScalar(const uint8_t* const* rows, const int16_t* weights, int32_t taps,
                            int64_t begin, int64_t end, int32_t* sums);

}  // namespace scryva
