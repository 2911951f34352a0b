#include "raster/coverage_row_scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scryva {

void SweepCellRowPlain(int32_t* cells, int32_t* whole, int32_t width, int32_t* out) {
  int32_t running = 0;
  for (int32_t i = 0; i < width; ++i) {
    running += whole[i];
    out[i] = cells[i] + running;
  }
  const size_t bytes = (static_cast<size_t>(width) + 2) * sizeof(int32_t);
  std::memset(cells, 0, bytes);
  std::memset(whole, 0, bytes);
}

void SweepCellRow(int32_t* cells, int32_t* whole, int32_t width, int32_t* out) {
  int32_t i = 0;
  int32_t running = 0;
#if defined(__SSE2__)
  // Four prefix sums at a time: two shifted adds within the register, then the sum carried
  // from the four before. The counts are cleared as they are read.
  const __m128i zero = _mm_setzero_si128();
  __m128i carry = zero;
  for (; i + 4 <= width; i += 4) {
    __m128i* w = reinterpret_cast<__m128i*>(whole + i);
    __m128i* c = reinterpret_cast<__m128i*>(cells + i);
    __m128i sum = _mm_loadu_si128(w);
    sum = _mm_add_epi32(sum, _mm_slli_si128(sum, 4));
    sum = _mm_add_epi32(sum, _mm_slli_si128(sum, 8));
    sum = _mm_add_epi32(sum, carry);
    carry = _mm_shuffle_epi32(sum, 0xFF);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi32(sum, _mm_loadu_si128(c)));
    _mm_storeu_si128(w, zero);
    _mm_storeu_si128(c, zero);
  }
  running = _mm_cvtsi128_si32(carry);
#endif
  for (; i < width; ++i) {
    running += whole[i];
    out[i] = cells[i] + running;
    whole[i] = 0;
    cells[i] = 0;
  }
  for (; i < width + 2; ++i) {
    whole[i] = 0;
    cells[i] = 0;
  }
}

int32_t UniformRunEndPlain(const int32_t* counts, int32_t from, int32_t limit, int32_t value) {
  int32_t i = from;
  while (i < limit && counts[i] == value) ++i;
  return i;
}

int32_t UniformRunEnd(const int32_t* counts, int32_t from, int32_t limit, int32_t value) {
  int32_t i = from;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi32(value);
  for (; i + 8 <= limit; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i + 4));
    const __m128i same = _mm_packs_epi32(_mm_cmpeq_epi32(a, wanted), _mm_cmpeq_epi32(b, wanted));
    const uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(same));
    if (mask != 0xFFFF) return i + (__builtin_ctz(~mask) >> 1);
  }
#endif
  return UniformRunEndPlain(counts, i, limit, value);
}

int32_t PartialRunBytesPlain(const int32_t* counts, int32_t n, int32_t full, int32_t shift,
                             uint8_t* out) {
  int32_t i = 0;
  for (; i < n; ++i) {
    const int32_t c = counts[i];
    if (c == 0 || c >= full) break;
    out[i] = static_cast<uint8_t>(c << shift);
  }
  return i;
}

int32_t PartialRunBytes(const int32_t* counts, int32_t n, int32_t full, int32_t shift,
                        uint8_t* out) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Counts lie in [0, full], full <= 256: the signed pack to 16 bits keeps them. Eight at a
  // time while none of them is empty or full.
  const __m128i zero = _mm_setzero_si128();
  const __m128i below_full = _mm_set1_epi16(static_cast<int16_t>(full - 1));
  const __m128i amount = _mm_cvtsi32_si128(shift);
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i + 4));
    const __m128i v = _mm_packs_epi32(a, b);
    const __m128i outside =
        _mm_or_si128(_mm_cmpgt_epi16(v, below_full), _mm_cmpeq_epi16(v, zero));
    if (_mm_movemask_epi8(outside) != 0) break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                     _mm_packus_epi16(_mm_sll_epi16(v, amount), zero));
  }
#endif
  return i + PartialRunBytesPlain(counts + i, n - i, full, shift, out + i);
}

}  // namespace scryva
