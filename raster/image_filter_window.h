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
#else
inline constexpr bool kHasWindowLanes = false;
#endif

// The 4 x 4 window of 3 or 4 channels (other counts write nothing), equal to
// FilterWindow<4, channels, int32_t>. Each of the four rows must have 16 readable bytes from
// its start, and the weights must fit 32-bit sums.
void FilterWindow4x4Lanes(const uint8_t* window, int64_t row_bytes, int32_t channels,
                          const int16_t* wx, const int16_t* wy, uint8_t* out);

}  // namespace scryva
