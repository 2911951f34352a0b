#include "raster/image_filter_rows.h"

#include <algorithm>
#include <array>

#include "raster/window_column_sums.h"

namespace scryva {
namespace {

uint8_t RoundWeighted(int64_t sum) {
  return static_cast<uint8_t>(std::clamp<int64_t>((sum + 0x200000) >> 22, 0, 255));
}

// Channels known at compile time for the common layouts (gray, RGB, CMYK); 0 reads them from
// the image.
template <int32_t kChannels>
void FilterPixels(const ImageSamples& image, ImageWrap wrap, const KernelWeightTable& table,
                  std::span<const FilterTap> taps, uint8_t* out) {
  const int32_t channels = kChannels > 0 ? kChannels : image.channels;
  const int32_t n = table.taps;
  std::array<int64_t, kMaxFilterTaps> columns{};
  std::array<const uint8_t*, kMaxFilterTaps> rows{};
  // Up to 32 channels (ImageSamplesValid).
  std::array<int64_t, 32> sums{};
  std::array<int32_t, 32> row_sums{};
  const uint8_t* base = image.data.data();
  for (const FilterTap& tap : taps) {
    // Window pixels outside the image read the edge (or the pixel a period away).
    const bool inside_x = tap.x >= 0 && tap.x + n <= image.width && wrap.period_x <= 0;
    const bool inside_y = tap.y >= 0 && tap.y + n <= image.height && wrap.period_y <= 0;
    for (int32_t j = 0; j < n; ++j) {
      const int64_t x = inside_x ? tap.x + j : ImagePixelIndex(tap.x + j, image.width,
                                                               wrap.period_x);
      columns[static_cast<size_t>(j)] = x * channels;
    }
    for (int32_t i = 0; i < n; ++i) {
      const int64_t y = inside_y ? tap.y + i : ImagePixelIndex(tap.y + i, image.height,
                                                               wrap.period_y);
      rows[static_cast<size_t>(i)] = base + y * image.row_bytes;
    }
    const int16_t* wx = table.Row(tap.phase_x);
    const int16_t* wy = table.Row(tap.phase_y);
    if (n == 1) {
      std::copy_n(rows[0] + columns[0], channels, out);
      out += channels;
      continue;
    }
    std::fill_n(sums.begin(), channels, 0);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t weight_y = wy[i];
      if (weight_y == 0) continue;
      // One row's sum stays below 2^31: at most 66 weights, each below 2^15, times 255.
      std::fill_n(row_sums.begin(), channels, 0);
      const uint8_t* row = rows[static_cast<size_t>(i)];
      for (int32_t j = 0; j < n; ++j) {
        const int32_t weight_x = wx[j];
        const uint8_t* pixel = row + columns[static_cast<size_t>(j)];
        for (int32_t c = 0; c < channels; ++c) row_sums[static_cast<size_t>(c)] += weight_x * pixel[c];
      }
      for (int32_t c = 0; c < channels; ++c) {
        sums[static_cast<size_t>(c)] += int64_t{weight_y} * row_sums[static_cast<size_t>(c)];
      }
    }
    for (int32_t c = 0; c < channels; ++c) out[c] = RoundWeighted(sums[static_cast<size_t>(c)]);
    out += channels;
  }
}

// Channels and taps known at compile time for the common cases (0: read at run time), so the
// per-pixel sums stay in registers.
template <int32_t kChannels, int32_t kTaps>
void FilterColumns(const ImageSamples& image, ImageWrap wrap, const KernelWeightTable& table,
                   std::span<const FilterTap> taps, uint8_t* out, int64_t first,
                   int32_t* sums) {
  const int32_t channels = kChannels > 0 ? kChannels : image.channels;
  const int32_t n = kTaps > 0 ? kTaps : table.taps;
  const FilterTap& head = taps.front();
  const int16_t* wy = table.Row(head.phase_y);
  std::array<const uint8_t*, kMaxFilterTaps> rows{};
  for (int32_t i = 0; i < n; ++i) {
    rows[static_cast<size_t>(i)] =
        image.data.data() +
        ImagePixelIndex(head.y + i, image.height, wrap.period_y) * image.row_bytes;
  }
  // Down the window: one sum per column and channel, below 2^31 as in the direct pass.
  const int64_t width = image.width;
  // The samples of a row are one run of bytes, channels interleaved: each byte position sums
  // its column.
  SumWindowColumns(rows.data(), wy, n, first * channels, width * channels, sums);
  std::array<int64_t, (kChannels > 0 ? kChannels : 32)> totals{};
  for (const FilterTap& tap : taps) {
    const int16_t* wx = table.Row(tap.phase_x);
    const bool inside = tap.x >= 0 && tap.x + n <= width && wrap.period_x <= 0;
    if constexpr (kChannels == 3) {
      // RGB in registers.
      int64_t t0 = 0, t1 = 0, t2 = 0;
      for (int32_t j = 0; j < n; ++j) {
        const int64_t column =
            inside ? tap.x + j : ImagePixelIndex(tap.x + j, width, wrap.period_x);
        const int32_t* sum = sums + column * 3;
        const int64_t weight = wx[j];
        t0 += weight * sum[0];
        t1 += weight * sum[1];
        t2 += weight * sum[2];
      }
      out[0] = RoundWeighted(t0);
      out[1] = RoundWeighted(t1);
      out[2] = RoundWeighted(t2);
      out += 3;
      continue;
    }
    std::fill_n(totals.begin(), channels, 0);
    for (int32_t j = 0; j < n; ++j) {
      const int64_t column =
          inside ? tap.x + j : ImagePixelIndex(tap.x + j, width, wrap.period_x);
      const int32_t* sum = sums + column * channels;
      const int64_t weight = wx[j];
      for (int32_t c = 0; c < channels; ++c) totals[static_cast<size_t>(c)] += weight * sum[c];
    }
    for (int32_t c = 0; c < channels; ++c) out[c] = RoundWeighted(totals[static_cast<size_t>(c)]);
    out += channels;
  }
}

}  // namespace

void FilterImageRow(const ImageSamples& image, ImageWrap wrap, const KernelWeightTable& table,
                    std::span<const FilterTap> taps, std::span<uint8_t> out) {
  if (table.taps < 1 || table.taps > kMaxFilterTaps || !ImageSamplesValid(image) ||
      out.size() < taps.size() * static_cast<size_t>(image.channels)) {
    return;
  }
  switch (image.channels) {
    case 1: FilterPixels<1>(image, wrap, table, taps, out.data()); break;
    case 3: FilterPixels<3>(image, wrap, table, taps, out.data()); break;
    case 4: FilterPixels<4>(image, wrap, table, taps, out.data()); break;
    default: FilterPixels<0>(image, wrap, table, taps, out.data()); break;
  }
}

}  // namespace scryva

namespace scryva {

bool FilterImageRowSeparable(const ImageSamples& image, ImageWrap wrap,
                             const KernelWeightTable& table, std::span<const FilterTap> taps,
                             std::span<uint8_t> out, std::vector<int32_t>& columns) {
  if (taps.empty() || table.taps < 1 || table.taps > kMaxFilterTaps ||
      !ImageSamplesValid(image) ||
      out.size() < taps.size() * static_cast<size_t>(image.channels)) {
    return false;
  }
  // The columns reached, within the image (tiling may reach any of them).
  int64_t low = INT64_MAX, high = INT64_MIN;
  for (const FilterTap& tap : taps) {
    low = std::min(low, tap.x);
    high = std::max(high, tap.x + table.taps);
  }
  int64_t first = 0, last = image.width;
  if (wrap.period_x <= 0) {
    first = std::clamp<int64_t>(low, 0, image.width - 1);
    last = std::clamp<int64_t>(high, first + 1, image.width);
  }
  if (last - first > 2 * static_cast<int64_t>(taps.size()) + table.taps) return false;
  columns.resize(static_cast<size_t>(int64_t{image.width} * image.channels));
  // Columns before `first` are never read: the pass starts there; the reads of columns past
  // `last` are clamped back inside [first, last).
  ImageSamples part = image;
  part.width = static_cast<int32_t>(last);
  int32_t* sums = columns.data();
  uint8_t* target = out.data();
  switch (image.channels) {
    case 1: FilterColumns<1, 0>(part, wrap, table, taps, target, first, sums); break;
    case 3:
      // Enlargements: two taps (bilinear), four (the cubic kernels).
      if (table.taps == 2) {
        FilterColumns<3, 2>(part, wrap, table, taps, target, first, sums);
      } else if (table.taps == 4) {
        FilterColumns<3, 4>(part, wrap, table, taps, target, first, sums);
      } else {
        FilterColumns<3, 0>(part, wrap, table, taps, target, first, sums);
      }
      break;
    case 4: FilterColumns<4, 0>(part, wrap, table, taps, target, first, sums); break;
    default: FilterColumns<0, 0>(part, wrap, table, taps, target, first, sums); break;
  }
  return true;
}

}  // namespace scryva
