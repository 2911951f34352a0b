#include "raster/window_column_sums.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scryva {

void SumWindowColumnsScalar(const uint8_t* const* rows, const int16_t* weights, int32_t taps,
                            int64_t begin, int64_t end, int32_t* sums) {
  for (int64_t k = begin; k < end; ++k) {
    int32_t sum = 0;
    for (int32_t i = 0; i < taps; ++i) sum += weights[i] * rows[i][k];
    sums[k] = sum;
  }
}

void SumWindowColumns(const uint8_t* const* rows, const int16_t* weights, int32_t taps,
                      int64_t begin, int64_t end, int32_t* sums) {
  int64_t k = begin;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; k + 16 <= end; k += 16) {
    __m128i total[4] = {zero, zero, zero, zero};
    for (int32_t i = 0; i < taps; i += 2) {
      // Rows i and i + 1 interleaved in 16-bit lanes against their two weights; an odd last
      // row pairs with itself at weight 0.
      const bool pair = i + 1 < taps;
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + k));
      const __m128i b =
          pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i + 1] + k)) : zero;
      const uint32_t low = static_cast<uint16_t>(weights[i]);
      const uint32_t high = pair ? static_cast<uint16_t>(weights[i + 1]) : 0u;
      const __m128i w = _mm_set1_epi32(static_cast<int32_t>(low | (high << 16)));
      const __m128i a_lo = _mm_unpacklo_epi8(a, zero), a_hi = _mm_unpackhi_epi8(a, zero);
      const __m128i b_lo = _mm_unpacklo_epi8(b, zero), b_hi = _mm_unpackhi_epi8(b, zero);
      total[0] = _mm_add_epi32(total[0], _mm_madd_epi16(_mm_unpacklo_epi16(a_lo, b_lo), w));
      total[1] = _mm_add_epi32(total[1], _mm_madd_epi16(_mm_unpackhi_epi16(a_lo, b_lo), w));
      total[2] = _mm_add_epi32(total[2], _mm_madd_epi16(_mm_unpacklo_epi16(a_hi, b_hi), w));
      total[3] = _mm_add_epi32(total[3], _mm_madd_epi16(_mm_unpackhi_epi16(a_hi, b_hi), w));
    }
    for (int32_t q = 0; q < 4; ++q) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k + 4 * q), total[q]);
    }
  }
#endif
  SumWindowColumnsScalar(rows, weights, taps, k, end, sums);
}

}  // namespace scryva
