#include "raster/enlarged_filter_rows.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/image_filter_window.h"
#include "raster/window_row_combine.h"

namespace scryva {
namespace {

#if defined(__SSE2__)
// One pixel's window across, two columns to a multiply-add: the four bytes from columns j and
// j + 1 interleaved in 16-bit lanes (R R G G B B ..) against (wx[j], wx[j + 1]) leave one
// channel's sum in each 32-bit lane. CMYK fills the four lanes; RGB reads the next pixel's
// first byte too, into a fourth lane that is dropped, so it needs one more column in the row.
template <int32_t kChannels, int32_t kTaps>
inline __m128i WindowAcrossLanes(const uint8_t* pixel, const int16_t* wx) {
  const __m128i zero = _mm_setzero_si128();
  __m128i total = zero;
#pragma GCC unroll 4
  for (int32_t j = 0; j < kTaps; j += 2) {
    int32_t left = 0, right = 0, weights = 0;
    std::memcpy(&left, pixel + j * kChannels, 4);
    std::memcpy(&right, pixel + (j + 1) * kChannels, 4);
    std::memcpy(&weights, wx + j, 4);
    const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(left), _mm_cvtsi32_si128(right));
    total = _mm_add_epi32(total, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero),
                                                _mm_set1_epi32(weights)));
  }
  return total;
}
#endif

// One image row filtered across: channels and taps known at compile time for the common cases
// (0: read at run time), so that each pixel's sums stay in registers. A window inside the
// image reads its bytes in a run; one past an edge (or any when tiling) reads each column
// through ImagePixelIndex, as FilterImageRow does.
template <int32_t kChannels, int32_t kTaps>
void FilterRowAcross(const uint8_t* row, int64_t width, int32_t period_x,
                     int32_t channels_at_run_time, const KernelWeightTable& table,
                     std::span<const FilterTap> across, int32_t* out) {
  const int32_t channels = kChannels > 0 ? kChannels : channels_at_run_time;
  const int32_t n = kTaps > 0 ? kTaps : table.taps;
  std::array<int32_t, (kChannels > 0 ? kChannels : 32)> sums{};
  for (const FilterTap& tap : across) {
    const int16_t* wx = table.Row(tap.phase_x);
    std::fill_n(sums.begin(), channels, 0);
#if defined(__SSE2__)
    if constexpr ((kChannels == 3 || kChannels == 4) && kTaps > 0 && kTaps % 2 == 0) {
      const int64_t slack = kChannels == 3 ? 1 : 0;
      if (tap.x >= 0 && tap.x + n + slack <= width && period_x <= 0) {
        const __m128i total = WindowAcrossLanes<kChannels, kTaps>(row + tap.x * kChannels, wx);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), total);
        const __m128i high = _mm_unpackhi_epi64(total, total);
        out[2] = _mm_cvtsi128_si32(high);
        if constexpr (kChannels == 4) out[3] = _mm_cvtsi128_si32(_mm_srli_si128(high, 4));
        out += kChannels;
        continue;
      }
    }
#endif
    if (tap.x >= 0 && tap.x + n <= width && period_x <= 0) {
      const uint8_t* pixel = row + tap.x * channels;
#pragma GCC unroll 8
      for (int32_t j = 0; j < n; ++j, pixel += channels) {
        const int32_t weight = wx[j];
#pragma GCC unroll 4
        for (int32_t c = 0; c < channels; ++c) sums[static_cast<size_t>(c)] += weight * pixel[c];
      }
    } else {
      for (int32_t j = 0; j < n; ++j) {
        const uint8_t* pixel = row + ImagePixelIndex(tap.x + j, width, period_x) * channels;
        const int32_t weight = wx[j];
        for (int32_t c = 0; c < channels; ++c) sums[static_cast<size_t>(c)] += weight * pixel[c];
      }
    }
    std::copy_n(sums.begin(), channels, out);
    out += channels;
  }
}

}  // namespace

EnlargedFilterRows::EnlargedFilterRows(const KernelWeightTable& table) : taps_(table.taps) {
  int64_t largest = 0;
  for (int32_t row = 0; row <= table.phases; ++row) {
    int64_t sum = 0;
    for (int32_t j = 0; j < table.taps; ++j) {
      sum += std::abs(int64_t{table.weights[static_cast<size_t>(row * table.taps + j)]});
    }
    largest = std::max(largest, sum);
  }
  sums_fit_32_bits_ = WindowSumsFit32(largest);
  slot_rows_.assign(static_cast<size_t>(std::clamp(table.taps, 0, kMaxRingRows)), -1);
}

bool EnlargedFilterRows::Suits(const ImageMapping& mapping) const {
  return mapping.dv_dx == 0 && mapping.du_dy == 0 && taps_ >= 2 && taps_ <= kMaxRingRows &&
         mapping.dv_dy > -(int64_t{1} << 32) && mapping.dv_dy < (int64_t{1} << 32);
}

void EnlargedFilterRows::FilterAcross(const ImageSamples& image, ImageWrap wrap,
                                      const KernelWeightTable& table,
                                      std::span<const FilterTap> across, int64_t row,
                                      int32_t* out) {
  const uint8_t* pixels = image.data.data() + row * image.row_bytes;
  const int64_t width = image.width;
  const int32_t period = wrap.period_x;
  switch (image.channels) {
    case 1:
      FilterRowAcross<1, 0>(pixels, width, period, 1, table, across, out);
      break;
    case 3:
      // Enlargements: two taps (bilinear), four (the cubic kernels), six (the three-lobe sinc).
      if (table.taps == 2) {
        FilterRowAcross<3, 2>(pixels, width, period, 3, table, across, out);
      } else if (table.taps == 4) {
        FilterRowAcross<3, 4>(pixels, width, period, 3, table, across, out);
      } else if (table.taps == 6) {
        FilterRowAcross<3, 6>(pixels, width, period, 3, table, across, out);
      } else {
        FilterRowAcross<3, 0>(pixels, width, period, 3, table, across, out);
      }
      break;
    case 4:
      if (table.taps == 2) {
        FilterRowAcross<4, 2>(pixels, width, period, 4, table, across, out);
      } else if (table.taps == 4) {
        FilterRowAcross<4, 4>(pixels, width, period, 4, table, across, out);
      } else if (table.taps == 6) {
        FilterRowAcross<4, 6>(pixels, width, period, 4, table, across, out);
      } else {
        FilterRowAcross<4, 0>(pixels, width, period, 4, table, across, out);
      }
      break;
    default:
      FilterRowAcross<0, 0>(pixels, width, period, image.channels, table, across, out);
      break;
  }
}

bool EnlargedFilterRows::FilterRow(const ImageSamples& image, ImageWrap wrap,
                                   const KernelWeightTable& table,
                                   std::span<const FilterTap> across, int64_t top, int32_t phase_y,
                                   std::span<uint8_t> out) {
  const int32_t n = table.taps;
  const size_t slots = slot_rows_.size();
  if (n < 2 || n != taps_ || static_cast<size_t>(n) > slots || across.empty() ||
      !ImageSamplesValid(image) ||
      out.size() < across.size() * static_cast<size_t>(image.channels)) {
    return false;
  }
  const int64_t length = static_cast<int64_t>(across.size()) * image.channels;
  const Source source{image.data.data(),
                      image.row_bytes,
                      image.width,
                      image.height,
                      image.channels,
                      wrap.period_x,
                      static_cast<int64_t>(across.size())};
  if (source != source_) {
    source_ = source;
    Forget();
    ring_.resize(slots * static_cast<size_t>(length));
  }
  // The window's image rows; clamped edges repeat a row, which is filtered once.
  std::array<int64_t, kMaxRingRows> rows{};
  std::array<int32_t, kMaxRingRows> slot_of{};
  std::array<bool, kMaxRingRows> in_use{};
  for (int32_t i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>(i);
    rows[at] = ImagePixelIndex(top + i, image.height, wrap.period_y);
    const auto held = std::find(slot_rows_.begin(), slot_rows_.end(), rows[at]);
    slot_of[at] = held == slot_rows_.end() ? -1 : static_cast<int32_t>(held - slot_rows_.begin());
    if (slot_of[at] >= 0) in_use[static_cast<size_t>(slot_of[at])] = true;
  }
  // The rows missing take slots no row of this window holds: there are as many slots as rows.
  for (int32_t i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (slot_of[at] >= 0) continue;
    const auto held = std::find(slot_rows_.begin(), slot_rows_.end(), rows[at]);
    if (held != slot_rows_.end()) {
      slot_of[at] = static_cast<int32_t>(held - slot_rows_.begin());
      continue;
    }
    const size_t free = static_cast<size_t>(
        std::find(in_use.begin(), in_use.begin() + static_cast<int64_t>(slots), false) -
        in_use.begin());
    in_use[free] = true;
    slot_rows_[free] = rows[at];
    slot_of[at] = static_cast<int32_t>(free);
    FilterAcross(image, wrap, table, across, rows[at],
                 ring_.data() + free * static_cast<size_t>(length));
  }
  std::array<const int32_t*, kMaxRingRows> window{};
  for (int32_t i = 0; i < n; ++i) {
    window[static_cast<size_t>(i)] =
        ring_.data() +
        static_cast<size_t>(slot_of[static_cast<size_t>(i)]) * static_cast<size_t>(length);
  }
  const int16_t* wy = table.Row(phase_y);
  if (sums_fit_32_bits_) {
    CombineWindowRows(window.data(), wy, n, 0, length, out.data());
  } else {
    CombineWideWindowRows(window.data(), wy, n, 0, length, out.data());
  }
  return true;
}

}  // namespace scryva
