#include "raster/image_block_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scryva {

void AddRowDownScalar(const uint8_t* row, int64_t bytes, uint16_t* sums) {
  for (int64_t i = 0; i < bytes; ++i) sums[i] = static_cast<uint16_t>(sums[i] + row[i]);
}

void AddRowDown(const uint8_t* row, int64_t bytes, uint16_t* sums) {
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= bytes; i += 16) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i* lo = reinterpret_cast<__m128i*>(sums + i);
    __m128i* hi = reinterpret_cast<__m128i*>(sums + i + 8);
    _mm_storeu_si128(lo, _mm_add_epi16(_mm_loadu_si128(lo), _mm_unpacklo_epi8(in, zero)));
    _mm_storeu_si128(hi, _mm_add_epi16(_mm_loadu_si128(hi), _mm_unpackhi_epi8(in, zero)));
  }
#endif
  AddRowDownScalar(row + i, bytes - i, sums + i);
}

namespace {

template <int32_t kChannels, int32_t kLevel>
void Across(uint16_t* columns, int64_t width, int32_t channels_at_run_time, int32_t level_at_run_time,
            uint32_t* blocks) {
  const int32_t channels = kChannels > 0 ? kChannels : channels_at_run_time;
  const int32_t level = kLevel > 0 ? kLevel : level_at_run_time;
  const int64_t block = int64_t{1} << level;
  const uint16_t* p = columns;
  int64_t x = 0;
  for (; x + block <= width; x += block, blocks += channels) {
    uint32_t sum[kChannels > 0 ? kChannels : 32] = {};
    for (int64_t k = 0; k < block; ++k, p += channels) {
      for (int32_t c = 0; c < channels; ++c) sum[c] += p[c];
    }
    for (int32_t c = 0; c < channels; ++c) blocks[c] += sum[c];
  }
  for (; x < width; ++x, p += channels) {
    for (int32_t c = 0; c < channels; ++c) blocks[c] += p[c];
  }
  std::memset(columns, 0, static_cast<size_t>(width * channels) * sizeof(uint16_t));
}

}  // namespace

void AddColumnsAcross(uint16_t* columns, int64_t width, int32_t channels, int32_t level,
                      uint32_t* blocks) {
  if (channels == 3 && level == 1) return Across<3, 1>(columns, width, 3, 1, blocks);
  if (channels == 3 && level == 2) return Across<3, 2>(columns, width, 3, 2, blocks);
  if (channels == 3) return Across<3, 0>(columns, width, 3, level, blocks);
  if (channels == 1) return Across<1, 0>(columns, width, 1, level, blocks);
  if (channels == 4) return Across<4, 0>(columns, width, 4, level, blocks);
  Across<0, 0>(columns, width, channels, level, blocks);
}

}  // namespace scryva
