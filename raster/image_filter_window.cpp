#include "raster/image_filter_window.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scryva {

#if defined(__SSE2__)

namespace {

// The low 32 bits of each lane's product: those of the signed product too, and the whole of
// it while the sums fit.
inline __m128i MulLow32(__m128i a, __m128i b) {
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

void FilterWindow4x4Lanes(const uint8_t* window, int64_t row_bytes, int32_t channels,
                          const int16_t* wx, const int16_t* wy, uint8_t* out) {
  if (channels != 3 && channels != 4) return;
  // Down the window first: for each byte k of the rows, wy0 p0[k] + wy1 p1[k] + ..., two
  // rows a multiply-add. Integer sums are exact, so their order does not change the result.
  int32_t pair01 = 0, pair23 = 0;
  std::memcpy(&pair01, wy, 4);
  std::memcpy(&pair23, wy + 2, 4);
  const __m128i wy01 = _mm_set1_epi32(pair01), wy23 = _mm_set1_epi32(pair23);
  const __m128i zero = _mm_setzero_si128();
  const __m128i r0 = Load(window), r1 = Load(window + row_bytes);
  const __m128i r2 = Load(window + 2 * row_bytes), r3 = Load(window + 3 * row_bytes);
  const __m128i a0 = _mm_unpacklo_epi8(r0, zero), a1 = _mm_unpacklo_epi8(r1, zero);
  const __m128i a2 = _mm_unpacklo_epi8(r2, zero), a3 = _mm_unpacklo_epi8(r3, zero);
  const __m128i b0 = _mm_unpackhi_epi8(r0, zero), b1 = _mm_unpackhi_epi8(r1, zero);
  const __m128i b2 = _mm_unpackhi_epi8(r2, zero), b3 = _mm_unpackhi_epi8(r3, zero);
  auto down = [&](__m128i top, __m128i bottom) {
    return _mm_add_epi32(_mm_madd_epi16(top, wy01), _mm_madd_epi16(bottom, wy23));
  };
  const __m128i v0 = down(_mm_unpacklo_epi16(a0, a1), _mm_unpacklo_epi16(a2, a3));  // k 0..3
  const __m128i v1 = down(_mm_unpackhi_epi16(a0, a1), _mm_unpackhi_epi16(a2, a3));  // k 4..7
  const __m128i v2 = down(_mm_unpacklo_epi16(b0, b1), _mm_unpacklo_epi16(b2, b3));  // k 8..11
  __m128i total;
  if (channels == 4) {
    const __m128i v3 = down(_mm_unpackhi_epi16(b0, b1), _mm_unpackhi_epi16(b2, b3));
    total = _mm_add_epi32(
        _mm_add_epi32(MulLow32(v0, _mm_set1_epi32(wx[0])), MulLow32(v1, _mm_set1_epi32(wx[1]))),
        _mm_add_epi32(MulLow32(v2, _mm_set1_epi32(wx[2])), MulLow32(v3, _mm_set1_epi32(wx[3]))));
  } else {
    // Byte k is pixel k / 3, channel k % 3: the lanes hold channels 0 1 2 0 | 1 2 0 1 | 2 0 1 2.
    const __m128i p0 = MulLow32(v0, _mm_set_epi32(wx[1], wx[0], wx[0], wx[0]));
    const __m128i p1 = MulLow32(v1, _mm_set_epi32(wx[2], wx[2], wx[1], wx[1]));
    const __m128i p2 = MulLow32(v2, _mm_set_epi32(wx[3], wx[3], wx[3], wx[2]));
    const __m128i aligned =
        _mm_add_epi32(p0, _mm_add_epi32(_mm_shuffle_epi32(p1, _MM_SHUFFLE(3, 1, 0, 2)),
                                        _mm_shuffle_epi32(p2, _MM_SHUFFLE(3, 0, 2, 1))));
    // The fourth lanes: p0's is channel 0, p1's channel 1, p2's channel 2.
    const __m128i high01 = _mm_unpackhi_epi32(p0, p1);  // p0[2] p1[2] p0[3] p1[3]
    const __m128i rest = _mm_unpackhi_epi64(high01, _mm_shuffle_epi32(p2, _MM_SHUFFLE(3, 3, 3, 3)));
    total = _mm_add_epi32(aligned, rest);
  }
  const __m128i rounded = _mm_srai_epi32(_mm_add_epi32(total, _mm_set1_epi32(0x200000)), 22);
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), zero);
  const int32_t packed = _mm_cvtsi128_si32(bytes);
  std::memcpy(out, &packed, static_cast<size_t>(channels));
}

#else

void FilterWindow4x4Lanes(const uint8_t*, int64_t, int32_t, const int16_t*, const int16_t*,
                          uint8_t*) {}

#endif

}  // namespace scryva
