#include "raster/byte_column_sums.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scryva {

void AddBytesToColumnSumsScalar(uint16_t* sums, const uint8_t* row, int64_t count,
                                bool restart) {
  for (int64_t i = 0; i < count; ++i) {
    sums[i] = static_cast<uint16_t>((restart ? 0 : sums[i]) + row[i]);
  }
}

void AddBytesToColumnSums(uint16_t* sums, const uint8_t* row, int64_t count, bool restart) {
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i* low = reinterpret_cast<__m128i*>(sums + i);
    __m128i* high = reinterpret_cast<__m128i*>(sums + i + 8);
    const __m128i low_bytes = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high_bytes = _mm_unpackhi_epi8(bytes, zero);
    if (restart) {
      _mm_storeu_si128(low, low_bytes);
      _mm_storeu_si128(high, high_bytes);
    } else {
      _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), low_bytes));
      _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), high_bytes));
    }
  }
#endif
  AddBytesToColumnSumsScalar(sums + i, row + i, count - i, restart);
}

void AddOffsetColumnSumsScalar(uint16_t* sums, int64_t count, int64_t offset) {
  // Forwards, each total read ahead of the one written is still as it was.
  for (int64_t i = 0; i < count; ++i) sums[i] = static_cast<uint16_t>(sums[i] + sums[i + offset]);
}

void AddOffsetColumnSums(uint16_t* sums, int64_t count, int64_t offset) {
  int64_t i = 0;
#if defined(__SSE2__)
  // Both loads come before the store, and later stores lie past both: every total read is
  // the one from before the call, as in the scalar loop.
  for (; i + 8 <= count; i += 8) {
    __m128i* at = reinterpret_cast<__m128i*>(sums + i);
    const __m128i ahead = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + offset));
    _mm_storeu_si128(at, _mm_add_epi16(_mm_loadu_si128(at), ahead));
  }
#endif
  AddOffsetColumnSumsScalar(sums + i, count - i, offset);
}

}  // namespace scryva
