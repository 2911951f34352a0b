#include "raster/window_row_combine.h"

#include "raster/cpu_features.h"
#include "raster/image_filter_window.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SCRYVA_WINDOW_ROWS_AVX2 1
#endif

namespace scryva {

void CombineWindowRowsScalar(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                             int64_t begin, int64_t end, uint8_t* out) {
  for (int64_t k = begin; k < end; ++k) {
    int64_t sum = 0;
    for (int32_t i = 0; i < taps; ++i) sum += int64_t{weights[i]} * rows[i][k];
    out[k] = RoundWindowSum(sum);
  }
}

void CombineWindowRowsSse2(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                           int64_t begin, int64_t end, uint8_t* out) {
  int64_t k = begin;
#if defined(__SSE2__)
  const __m128i half = _mm_set1_epi32(0x200000);
  for (; k + 8 <= end; k += 8) {
    __m128i low = half, high = half;
    for (int32_t i = 0; i < taps; ++i) {
      const __m128i weight = _mm_set1_epi32(weights[i]);
      const int32_t* row = rows[i] + k;
      low = _mm_add_epi32(low, window_lanes::MulLow32(
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), weight));
      high = _mm_add_epi32(
          high, window_lanes::MulLow32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4)),
                                       weight));
    }
    // The shifted sums lie within +-2^9: the 16-bit pack keeps them, the byte pack clamps.
    const __m128i words = _mm_packs_epi32(_mm_srai_epi32(low, 22), _mm_srai_epi32(high, 22));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
  }
#endif
  CombineWindowRowsScalar(rows, weights, taps, k, end, out);
}

void CombineWideWindowRowsSse2(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                               int64_t begin, int64_t end, uint8_t* out) {
  int64_t k = begin;
#if defined(__SSE2__)
  const __m128d half = _mm_set1_pd(0x200000), scale = _mm_set1_pd(1.0 / 0x400000);
  const __m128d low_clamp = _mm_setzero_pd(), high_clamp = _mm_set1_pd(255);
  for (; k + 8 <= end; k += 8) {
    __m128d sums[4] = {half, half, half, half};
    for (int32_t i = 0; i < taps; ++i) {
      const __m128d weight = _mm_set1_pd(weights[i]);
      const int32_t* row = rows[i] + k;
      for (int32_t q = 0; q < 2; ++q) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * q));
        sums[2 * q] = _mm_add_pd(sums[2 * q], _mm_mul_pd(_mm_cvtepi32_pd(four), weight));
        sums[2 * q + 1] = _mm_add_pd(
            sums[2 * q + 1],
            _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 3, 2))), weight));
      }
    }
    // Clamped before the truncation, which then is the floor.
    __m128i whole[4];
    for (int32_t q = 0; q < 4; ++q) {
      const __m128d scaled = _mm_mul_pd(sums[q], scale);
      whole[q] = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(scaled, low_clamp), high_clamp));
    }
    const __m128i low = _mm_unpacklo_epi64(whole[0], whole[1]);
    const __m128i high = _mm_unpacklo_epi64(whole[2], whole[3]);
    const __m128i words = _mm_packs_epi32(low, high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
  }
#endif
  CombineWindowRowsScalar(rows, weights, taps, k, end, out);
}

#if defined(SCRYVA_WINDOW_ROWS_AVX2)
__attribute__((target("avx2"))) void CombineWideWindowRowsAvx2(const int32_t* const* rows,
                                                               const int16_t* weights, int32_t taps,
                                                               int64_t begin, int64_t end,
                                                               uint8_t* out) {
  int64_t k = begin;
  const __m256d half = _mm256_set1_pd(0x200000), scale = _mm256_set1_pd(1.0 / 0x400000);
  const __m256d low_clamp = _mm256_setzero_pd(), high_clamp = _mm256_set1_pd(255);
  for (; k + 8 <= end; k += 8) {
    __m256d low = half, high = half;
    for (int32_t i = 0; i < taps; ++i) {
      const __m256d weight = _mm256_set1_pd(weights[i]);
      const int32_t* row = rows[i] + k;
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4));
      low = _mm256_add_pd(low, _mm256_mul_pd(_mm256_cvtepi32_pd(first), weight));
      high = _mm256_add_pd(high, _mm256_mul_pd(_mm256_cvtepi32_pd(second), weight));
    }
    // Clamped before the truncation, which then is the floor.
    const __m128i low_whole = _mm256_cvttpd_epi32(
        _mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(low, scale), low_clamp), high_clamp));
    const __m128i high_whole = _mm256_cvttpd_epi32(
        _mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(high, scale), low_clamp), high_clamp));
    const __m128i words = _mm_packs_epi32(low_whole, high_whole);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
  }
  CombineWideWindowRowsSse2(rows, weights, taps, k, end, out);
}

__attribute__((target("avx2"))) void CombineWindowRowsAvx2(const int32_t* const* rows,
                                                           const int16_t* weights, int32_t taps,
                                                           int64_t begin, int64_t end,
                                                           uint8_t* out) {
  int64_t k = begin;
  const __m256i half = _mm256_set1_epi32(0x200000);
  for (; k + 16 <= end; k += 16) {
    __m256i low = half, high = half;
    for (int32_t i = 0; i < taps; ++i) {
      const __m256i weight = _mm256_set1_epi32(weights[i]);
      const int32_t* row = rows[i] + k;
      low = _mm256_add_epi32(
          low,
          _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)), weight));
      high = _mm256_add_epi32(
          high, _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 8)),
                                   weight));
    }
    // Packing works within 128-bit halves: the words come out as positions 0-3 8-11 4-7
    // 12-15, so the two middle quarters swap back before the byte pack.
    const __m256i words = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(_mm256_srai_epi32(low, 22), _mm256_srai_epi32(high, 22)), 0xD8);
    const __m128i bytes =
        _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), bytes);
  }
  CombineWindowRowsSse2(rows, weights, taps, k, end, out);
}

#else
void CombineWindowRowsAvx2(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                           int64_t begin, int64_t end, uint8_t* out) {
  CombineWindowRowsSse2(rows, weights, taps, begin, end, out);
}

void CombineWideWindowRowsAvx2(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                               int64_t begin, int64_t end, uint8_t* out) {
  CombineWideWindowRowsSse2(rows, weights, taps, begin, end, out);
}
#endif

void CombineWindowRows(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                       int64_t begin, int64_t end, uint8_t* out) {
  if (CpuHasAvx2()) {
    CombineWindowRowsAvx2(rows, weights, taps, begin, end, out);
  } else {
    CombineWindowRowsSse2(rows, weights, taps, begin, end, out);
  }
}

}  // namespace scryva

namespace scryva {

void CombineWideWindowRows(const int32_t* const* rows, const int16_t* weights, int32_t taps,
                           int64_t begin, int64_t end, uint8_t* out) {
  if (CpuHasAvx2()) {
    CombineWideWindowRowsAvx2(rows, weights, taps, begin, end, out);
  } else {
    CombineWideWindowRowsSse2(rows, weights, taps, begin, end, out);
  }
}

}  // namespace scryva
