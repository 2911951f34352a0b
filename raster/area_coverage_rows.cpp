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

#if defined(__SSE2__)
// Four pixels' bytes in the low four bytes, from their running sums. Nonzero takes |sum|
// (INT32_MIN stays 2^31 read unsigned), and the two saturating packs clamp everything at or
// above a full pixel to 255, as the plain clamp does; even-odd folds the sum into one period
// first.
template <bool kEvenOdd>
inline int32_t AreaBytes4(__m128i sum) {
  __m128i area;
  if constexpr (kEvenOdd) {
    const __m128i full = _mm_set1_epi32(kAreaFull);
    area = _mm_and_si128(sum, _mm_set1_epi32(2 * kAreaFull - 1));
    const __m128i over = _mm_cmpgt_epi32(area, full);
    area = _mm_or_si128(_mm_andnot_si128(over, area),
                        _mm_and_si128(over, _mm_sub_epi32(_mm_set1_epi32(2 * kAreaFull), area)));
  } else {
    const __m128i sign = _mm_srai_epi32(sum, 31);
    area = _mm_sub_epi32(_mm_xor_si128(sum, sign), sign);
  }
  const __m128i shifted = _mm_srli_epi32(_mm_add_epi32(area, _mm_set1_epi32(256)), 9);
  const __m128i words = _mm_packs_epi32(shifted, shifted);
  return _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
}

// The prefix sum of four cells in two shifted adds plus the carry of the group before; the
// cells are cleared as they are read.
inline __m128i SumGroup(int32_t* cells, __m128i& carry) {
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_setzero_si128());
  x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
  x = _mm_add_epi32(x, _mm_slli_si128(x, 8));
  x = _mm_add_epi32(x, carry);
  carry = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3));
  return x;
}

template <bool kEvenOdd>
void RowToBytes(int32_t* cells, int32_t width, uint8_t* out) {
  __m128i carry = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 4 <= width; i += 4) {
    const int32_t bytes = AreaBytes4<kEvenOdd>(SumGroup(cells + i, carry));
    std::memcpy(out + i, &bytes, 4);
  }
  // The last group reads padding cells (the row holds whole groups) and writes only the
  // pixels that are left.
  if (i < width) {
    uint32_t bytes = static_cast<uint32_t>(AreaBytes4<kEvenOdd>(SumGroup(cells + i, carry)));
    const int32_t left = width - i;
    if ((left & 2) != 0) {
      const uint16_t pair = static_cast<uint16_t>(bytes);
      std::memcpy(out + i, &pair, 2);
      bytes >>= 16;
      i += 2;
    }
    if ((left & 1) != 0) out[i] = static_cast<uint8_t>(bytes);
    i = (width + 3) & ~3;
  }
  if (i < AreaRowCells(width)) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i), _mm_setzero_si128());
  }
}
#endif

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
#if defined(__SSE2__)
  if (even_odd) {
    RowToBytes<true>(cells, width, out);
  } else {
    RowToBytes<false>(cells, width, out);
  }
#else
  AreaRowToBytesPlain(cells, width, even_odd, out);
#endif
}

}  // namespace scryva
