#include "raster/area_coverage_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scryva {

namespace {

uint8_t AreaByte(uint32_t sum, bool even_odd) {
  int32_t area;
  if (even_odd) {
    area = static_cast<int32_t>(sum & (2 * kAreaFull - 1));
    if (area > kAreaFull) area = 2 * kAreaFull - area;
  } else {
    area = std::clamp(static_cast<int32_t>(sum), -kAreaFull, kAreaFull);
    if (area < 0) area = -area;
  }
  return static_cast<uint8_t>(std::min((area + 256) >> 9, 255));
}

// Rows are a few dozen cells: a loop beats a call.
void ClearCells(int32_t* cells, int32_t from, int32_t width) {
  for (int32_t i = from; i < AreaRowCells(width); ++i) cells[i] = 0;
}

}  // namespace

void AreaRowToBytesPlain(int32_t* cells, int32_t width, bool even_odd, uint8_t* out) {
  uint32_t sum = 0;
  for (int32_t i = 0; i < width; ++i) {
    sum += static_cast<uint32_t>(cells[i]);
    out[i] = AreaByte(sum, even_odd);
  }
  ClearCells(cells, 0, width);
}

void AreaRowToBytes(int32_t* cells, int32_t width, bool even_odd, uint8_t* out) {
  int32_t i = 0;
  uint32_t sum = 0;
#if defined(__SSE2__)
  // Four pixels at a time: the prefix sum in two shifted adds plus the carry of the group
  // before, then the same clamp or fold as the plain twin, and the rounding shift packed to
  // bytes (the unsigned pack saturates 256 to 255).
  const __m128i full = _mm_set1_epi32(kAreaFull);
  const __m128i minus_full = _mm_set1_epi32(-kAreaFull);
  const __m128i period = _mm_set1_epi32(2 * kAreaFull - 1);
  const __m128i two_full = _mm_set1_epi32(2 * kAreaFull);
  const __m128i half = _mm_set1_epi32(256);
  __m128i carry = _mm_setzero_si128();
  for (; i + 4 <= width; i += 4) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i), _mm_setzero_si128());
    x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
    x = _mm_add_epi32(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi32(x, carry);
    carry = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3));
    __m128i area;
    if (even_odd) {
      area = _mm_and_si128(x, period);
      const __m128i over = _mm_cmpgt_epi32(area, full);
      area = _mm_or_si128(_mm_andnot_si128(over, area),
                          _mm_and_si128(over, _mm_sub_epi32(two_full, area)));
    } else {
      const __m128i above = _mm_cmpgt_epi32(x, full);
      area = _mm_or_si128(_mm_andnot_si128(above, x), _mm_and_si128(above, full));
      const __m128i below = _mm_cmpgt_epi32(minus_full, area);
      area = _mm_or_si128(_mm_andnot_si128(below, area), _mm_and_si128(below, minus_full));
      const __m128i sign = _mm_srai_epi32(area, 31);
      area = _mm_sub_epi32(_mm_xor_si128(area, sign), sign);
    }
    const __m128i shifted = _mm_srai_epi32(_mm_add_epi32(area, half), 9);
    const __m128i words = _mm_packs_epi32(shifted, shifted);
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(out + i, &bytes, 4);
  }
  sum = static_cast<uint32_t>(_mm_cvtsi128_si32(carry));
#endif
  const int32_t cleared = i;
  for (; i < width; ++i) {
    sum += static_cast<uint32_t>(cells[i]);
    out[i] = AreaByte(sum, even_odd);
  }
  ClearCells(cells, cleared, width);
}

}  // namespace scryva
