#include "raster/image_filter_rows.h"

#include <algorithm>
#include <array>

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
