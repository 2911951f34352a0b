#include "raster/coverage_bytes.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scryva {

void CellCountsToBytesPlain(const int32_t* counts, int32_t n, int32_t shift, uint8_t* out) {
  for (int32_t i = 0; i < n; ++i) {
    out[i] = static_cast<uint8_t>(std::min(counts[i] << shift, 255));
  }
}

void CellCountsToBytes(const int32_t* counts, int32_t n, int32_t shift, uint8_t* out) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Counts stay below 2^15 when shifted, so the signed pack to 16 bits keeps them and the
  // unsigned pack to bytes saturates 256 alone.
  const __m128i amount = _mm_cvtsi32_si128(shift);
  for (; i + 16 <= n; i += 16) {
    const auto load = [&](int32_t at) {
      return _mm_sll_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + at)), amount);
    };
    const __m128i low = _mm_packs_epi32(load(i), load(i + 4));
    const __m128i high = _mm_packs_epi32(load(i + 8), load(i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  CellCountsToBytesPlain(counts + i, n - i, shift, out + i);
}

}  // namespace scryva
