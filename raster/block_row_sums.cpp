#include "raster/block_row_sums.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "raster/cpu_features.h"

namespace scryva {

int32_t BlockSumLanes(int32_t channels) { return channels == 3 ? 4 : channels; }

bool BlockRowSumsLoopAvailable(BlockRowSumsLoop loop, int32_t channels, int32_t level) {
  if (channels < 1 || channels > 4 || level < 1 || level > 4) return false;
  if (loop == BlockRowSumsLoop::kScalar) return true;
#if defined(__SSE2__)
  if ((BlockSumLanes(channels) << level) > 16) return false;
  return loop == BlockRowSumsLoop::kSsse3 ? CpuHasSsse3() : CpuHasAvx2();
#else
  return false;
#endif
}

BlockRowSumsLoop FastestBlockRowSumsLoop(int32_t channels, int32_t level) {
  for (const BlockRowSumsLoop loop : {BlockRowSumsLoop::kAvx2, BlockRowSumsLoop::kSsse3}) {
    if (BlockRowSumsLoopAvailable(loop, channels, level)) return loop;
  }
  return BlockRowSumsLoop::kScalar;
}

namespace {

void AddBlockRowSumsScalar(uint16_t* sums, const uint8_t* row, int64_t width, int32_t channels,
                           int32_t level, bool restart) {
  const int32_t lanes = BlockSumLanes(channels);
  const int64_t block = int64_t{1} << level;
  for (int64_t x = 0; x < width; x += block, sums += lanes) {
    const int64_t pixels = std::min(block, width - x);
    for (int32_t k = 0; k < lanes; ++k) {
      uint32_t total = 0;
      if (k < channels) {
        for (int64_t j = 0; j < pixels; ++j) total += row[(x + j) * channels + k];
      }
      sums[k] = static_cast<uint16_t>((restart ? 0 : sums[k]) + total);
    }
  }
}

#if defined(__SSE2__)
// The byte order one 16-byte load is shuffled into: per block, per lane, the channel's 2^level
// samples side by side (zeros for RGB's fourth lane). Pairs of neighbours are then summed by one
// multiply-add and the pairs' sums by horizontal adds, level - 1 times, which leaves one total per
// lane in block order.
std::array<int8_t, 16> GatherOrder(int32_t channels, int32_t level) {
  const int32_t lanes = BlockSumLanes(channels);
  const int32_t block = 1 << level;
  const int32_t blocks_per_load = 16 / (lanes * block);
  std::array<int8_t, 16> order{};
  int32_t at = 0;
  for (int32_t b = 0; b < blocks_per_load; ++b) {
    for (int32_t k = 0; k < lanes; ++k) {
      for (int32_t j = 0; j < block; ++j) {
        order[static_cast<size_t>(at++)] =
            k < channels ? static_cast<int8_t>((b * block + j) * channels + k) : int8_t{-1};
      }
    }
  }
  return order;
}

// How a row is walked: a unit of eight totals comes from 2^(level - 1) loads `step` bytes apart;
// its last load reaches `reach` bytes past the unit's start (RGB's four bytes past the unit's own),
// and the loops take units while that stays inside the row.
struct UnitShape {
  int64_t step;
  int64_t bytes;
  int64_t reach;
};

UnitShape ShapeOfUnits(int32_t channels, int32_t level) {
  const int64_t block = int64_t{1} << level;
  const int64_t step = (16 / (BlockSumLanes(channels) * block)) * block * channels;
  return {step, step << (level - 1), step * ((int64_t{1} << (level - 1)) - 1) + 16};
}

// Eight lane totals from the unit at `p`. Totals stay below 2^12, far from the signed 16-bit limit
// of the horizontal adds.
template <int kLevel>
__attribute__((target("ssse3"))) inline __m128i UnitTotals(const uint8_t* p, int64_t step,
                                                           __m128i order, __m128i ones) {
  if constexpr (kLevel == 1) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_maddubs_epi16(_mm_shuffle_epi8(bytes, order), ones);
  } else {
    const int64_t half = step << (kLevel - 2);
    return _mm_hadd_epi16(UnitTotals<kLevel - 1>(p, step, order, ones),
                          UnitTotals<kLevel - 1>(p + half, step, order, ones));
  }
}

// The same for two units at once, `p`'s in the low half of the register and the next unit's (`next`
// bytes on) in the high half: the shuffles and adds keep to their halves.
template <int kLevel>
__attribute__((target("avx2"))) inline __m256i UnitPairTotals(const uint8_t* p, int64_t step,
                                                              int64_t next, __m256i order,
                                                              __m256i ones) {
  if constexpr (kLevel == 1) {
    const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + next),
                                              reinterpret_cast<const __m128i*>(p));
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(bytes, order), ones);
  } else {
    const int64_t half = step << (kLevel - 2);
    return _mm256_hadd_epi16(UnitPairTotals<kLevel - 1>(p, step, next, order, ones),
                             UnitPairTotals<kLevel - 1>(p + half, step, next, order, ones));
  }
}

template <int kLevel>
__attribute__((target("ssse3"))) void AddBlockRowSumsSsse3(uint16_t* sums, const uint8_t* row,
                                                           int64_t width, int32_t channels,
                                                           bool restart) {
  const std::array<int8_t, 16> gather = GatherOrder(channels, kLevel);
  const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gather.data()));
  const __m128i ones = _mm_set1_epi8(1);
  const UnitShape unit = ShapeOfUnits(channels, kLevel);
  const int64_t row_bytes = width * channels;
  int64_t offset = 0;
  for (; offset + unit.reach <= row_bytes; offset += unit.bytes, sums += 8) {
    const __m128i totals = UnitTotals<kLevel>(row + offset, unit.step, order, ones);
    __m128i* target = reinterpret_cast<__m128i*>(sums);
    _mm_storeu_si128(target, restart ? totals : _mm_add_epi16(_mm_loadu_si128(target), totals));
  }
  // Units hold whole blocks, so the rest starts on a block.
  AddBlockRowSumsScalar(sums, row + offset, width - offset / channels, channels, kLevel, restart);
}

template <int kLevel>
__attribute__((target("avx2"))) void AddBlockRowSumsAvx2(uint16_t* sums, const uint8_t* row,
                                                         int64_t width, int32_t channels,
                                                         bool restart) {
  const std::array<int8_t, 16> gather = GatherOrder(channels, kLevel);
  const __m128i half_order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gather.data()));
  const __m256i order = _mm256_broadcastsi128_si256(half_order);
  const __m256i ones = _mm256_set1_epi8(1);
  const UnitShape unit = ShapeOfUnits(channels, kLevel);
  const int64_t row_bytes = width * channels;
  int64_t offset = 0;
  for (; offset + unit.bytes + unit.reach <= row_bytes; offset += 2 * unit.bytes, sums += 16) {
    const __m256i totals = UnitPairTotals<kLevel>(row + offset, unit.step, unit.bytes, order, ones);
    __m256i* target = reinterpret_cast<__m256i*>(sums);
    _mm256_storeu_si256(target,
                        restart ? totals : _mm256_add_epi16(_mm256_loadu_si256(target), totals));
  }
  AddBlockRowSumsScalar(sums, row + offset, width - offset / channels, channels, kLevel, restart);
}

__attribute__((target("ssse3"))) void WriteBlockAveragesSsse3(const uint16_t* sums, int64_t blocks,
                                                              int32_t channels, int32_t shift,
                                                              uint8_t* out) {
  const int32_t lanes = BlockSumLanes(channels);
  const int64_t unit_blocks = 8 / lanes;
  const int64_t unit_bytes = unit_blocks * channels;
  // RGB drops each block's fourth lane.
  const __m128i pack =
      lanes == channels ? _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1)
                        : _mm_setr_epi8(0, 1, 2, 4, 5, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i half = _mm_set1_epi16(static_cast<int16_t>((1 << shift) >> 1));
  const __m128i count = _mm_cvtsi32_si128(shift);
  const int64_t out_bytes = blocks * channels;
  int64_t b = 0;
  // Eight bytes are stored per unit (RGB's six and two that the next unit overwrites), so the loop
  // stops where eight would pass the end.
  for (; (b + unit_blocks) * channels + (8 - unit_bytes) <= out_bytes;
       b += unit_blocks, sums += 8, out += unit_bytes) {
    const __m128i totals = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums));
    const __m128i averages = _mm_srl_epi16(_mm_add_epi16(totals, half), count);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(_mm_packus_epi16(averages, averages), pack));
  }
  WriteBlockAveragesScalar(sums, blocks - b, channels, 1u << shift, out);
}
#endif

}  // namespace

void AddBlockRowSums(BlockRowSumsLoop loop, uint16_t* sums, const uint8_t* row, int64_t width,
                     int32_t channels, int32_t level, bool restart) {
#if defined(__SSE2__)
  if (loop == BlockRowSumsLoop::kAvx2) {
    switch (level) {
      case 1:
        AddBlockRowSumsAvx2<1>(sums, row, width, channels, restart);
        return;
      case 2:
        AddBlockRowSumsAvx2<2>(sums, row, width, channels, restart);
        return;
      case 3:
        AddBlockRowSumsAvx2<3>(sums, row, width, channels, restart);
        return;
      default:
        AddBlockRowSumsAvx2<4>(sums, row, width, channels, restart);
        return;
    }
  }
  if (loop == BlockRowSumsLoop::kSsse3) {
    switch (level) {
      case 1:
        AddBlockRowSumsSsse3<1>(sums, row, width, channels, restart);
        return;
      case 2:
        AddBlockRowSumsSsse3<2>(sums, row, width, channels, restart);
        return;
      case 3:
        AddBlockRowSumsSsse3<3>(sums, row, width, channels, restart);
        return;
      default:
        AddBlockRowSumsSsse3<4>(sums, row, width, channels, restart);
        return;
    }
  }
#endif
  AddBlockRowSumsScalar(sums, row, width, channels, level, restart);
}

void WriteBlockAveragesScalar(const uint16_t* sums, int64_t blocks, int32_t channels,
                              uint32_t count, uint8_t* out) {
  const int32_t lanes = BlockSumLanes(channels);
  for (int64_t b = 0; b < blocks; ++b, sums += lanes, out += channels) {
    for (int32_t k = 0; k < channels; ++k) {
      out[k] = static_cast<uint8_t>((sums[k] + count / 2) / count);
    }
  }
}

void WriteBlockAverages(const uint16_t* sums, int64_t blocks, int32_t channels, uint32_t count,
                        uint8_t* out) {
#if defined(__SSE2__)
  // (total + count / 2) >> shift fits 16 bits for totals of at most 256 samples of 255.
  const bool power_of_two = count != 0 && (count & (count - 1)) == 0 && count <= 256;
  if (power_of_two && channels >= 1 && channels <= 4 && CpuHasSsse3()) {
    WriteBlockAveragesSsse3(sums, blocks, channels, __builtin_ctz(count), out);
    return;
  }
#endif
  WriteBlockAveragesScalar(sums, blocks, channels, count, out);
}

}  // namespace scryva
