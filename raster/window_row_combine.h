#pragma once
// The second pass of an upright enlarged row: rows already filtered across (one 32-bit sum
// per device pixel and channel, sum of wx[j] p[j]) combined down the window with the row
// weights of the device row's phase, rounded from 2^22ths and clamped to 0..255 as
// RoundWindowSum does. Integer sums are exact, so the bytes equal those of the window summed
// in any other order.

#include <cstdint>

namespace scryva {

// out[k] = RoundWindowSum(weights[0] rows[0][k] + ... + weights[taps - 1] rows[taps - 1][k])
// for k in [begin, end). The scalar twin sums in 64 bits and takes any table; the lane versions
// sum in 32 bits and need the table to fit them (WindowSumsFit32 of its largest row of
// |weights|). CombineWindowRows picks the widest the processor has.
void CombineWindowRows(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                       int64_t begin, int64_t end, uint8_t* out);
void CombineWindowRowsScalar(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                             int64_t begin, int64_t end, uint8_t* out);
// Four lanes a step in SSE2; the scalar twin where SSE2 does not exist.
void CombineWindowRowsSse2(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                           int64_t begin, int64_t end, uint8_t* out);
// Eight lanes a step; only where CpuHasAvx2() (cpu_features.h) says so.
void CombineWindowRowsAvx2(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                           int64_t begin, int64_t end, uint8_t* out);

// The same for tables whose sums need more than 32 bits (the sinc kernels' lobes): each
// product (below 2^46) and each sum of up to 66 of them (below 2^53) is exact in a double, and
// so are the half added and the scaling by 2^-22, so the clamped whole part is the rounded
// integer sum. Any table; at most 66 taps and |rows[i][k]| below 2^31.
void CombineWideWindowRows(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                           int64_t begin, int64_t end, uint8_t* out);
void CombineWideWindowRowsSse2(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                               int64_t begin, int64_t end, uint8_t* out);
void CombineWideWindowRowsAvx2(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                               int64_t begin, int64_t end, uint8_t* out);

}  // namespace scryva
