#pragma once
// One filter window that lies inside the image, weighted as FilterImageRow weighs it: per
// channel the sum over the T x T pixels of wx[j] wy[i] p[i][j], rounded from 2^22ths and
// clamped to 0..255. The scalar template is written once for every tap and channel count; the
// lane version sums a 4 x 4 window of 3 or 4 channels in SSE2 and writes the same bytes.
//
// Contract for 32-bit sums: every partial sum stays below 2^31 when the largest sum of
// |weights| over a table row, S, has S * S * 255 + 2^21 < 2^31 (WindowSumsFit32 tells).

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scryva {

inline uint8_t RoundWindowSum(int64_t sum) {
  return static_cast<uint8_t>(std::clamp<int64_t>((sum + 0x200000) >> 22, 0, 255));
}

// Whether sums over windows whose rows of |weights| add up to at most `largest_abs_row` fit
// in 32 bits, rounding included.
inline bool WindowSumsFit32(int64_t largest_abs_row) {
  return largest_abs_row * largest_abs_row * 255 + 0x200000 < (int64_t{1} << 31);
}

// `window` is the top-left pixel, rows `row_bytes` apart. kTaps and kChannels of 0 are read
// from `taps` and `channels` (at most 32 channels). `Sum` is int32_t only when the sums fit.
template <int32_t kTaps, int32_t kChannels, typename Sum>
inline void FilterWindow(const uint8_t* window, int64_t row_bytes, int32_t taps,
                         int32_t channels_at_run_time, const int16_t* wx, const int16_t* wy,
                         uint8_t* out) {
  const int32_t n = kTaps > 0 ? kTaps : taps;
  const int32_t channels = kChannels > 0 ? kChannels : channels_at_run_time;
  // Unrolled whole for the fixed sizes, so that the sums live in registers.
  Sum sums[kChannels > 0 ? kChannels : 32] = {};
#pragma GCC unroll 8
  for (int32_t i = 0; i < n; ++i, window += row_bytes) {
    int32_t row_sums[kChannels > 0 ? kChannels : 32] = {};
#pragma GCC unroll 8
    for (int32_t j = 0; j < n; ++j) {
      const int32_t weight = wx[j];
#pragma GCC unroll 4
      for (int32_t c = 0; c < channels; ++c) row_sums[c] += weight * window[j * channels + c];
    }
    const Sum weight = wy[i];
#pragma GCC unroll 4
    for (int32_t c = 0; c < channels; ++c) sums[c] += weight * static_cast<Sum>(row_sums[c]);
  }
#pragma GCC unroll 4
  for (int32_t c = 0; c < channels; ++c) out[c] = RoundWindowSum(sums[c]);
}

// Whether this build has the lane version (x86-64 always does).
#if defined(__SSE2__)
inline constexpr bool kHasWindowLanes = true;

namespace window_lanes {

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

}  // namespace window_lanes

// The 4 x 4 window of 3 or 4 channels (other counts write nothing), equal to
// FilterWindow<4, channels, int32_t>. Each of the four rows must have 16 readable bytes from
// its start, and the weights must fit 32-bit sums. Inline: it is called once a pixel.
inline void FilterWindow4x4Lanes(const uint8_t* window, int64_t row_bytes, int32_t channels,
                                 const int16_t* wx, const int16_t* wy, uint8_t* out) {
  using window_lanes::Load;
  using window_lanes::MulLow32;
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
    const __m128i rest =
        _mm_unpackhi_epi64(high01, _mm_shuffle_epi32(p2, _MM_SHUFFLE(3, 3, 3, 3)));
    total = _mm_add_epi32(aligned, rest);
  }
  const __m128i rounded = _mm_srai_epi32(_mm_add_epi32(total, _mm_set1_epi32(0x200000)), 22);
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), zero);
  const int32_t packed = _mm_cvtsi128_si32(bytes);
  std::memcpy(out, &packed, static_cast<size_t>(channels));
}
#else
inline constexpr bool kHasWindowLanes = false;

inline void FilterWindow4x4Lanes(const uint8_t*, int64_t, int32_t, const int16_t*,
                                 const int16_t*, uint8_t*) {}
#endif

}  // namespace scryva
