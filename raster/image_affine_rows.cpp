#include "raster/image_affine_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "raster/image_filter_rows.h"
#include "raster/image_filter_window.h"

namespace scryva {
namespace {

__extension__ using Wide = __int128;

Wide FloorDiv(Wide n, Wide d) {
  const Wide q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

Wide CeilDiv(Wide n, Wide d) { return -FloorDiv(-n, d); }

// The signed phase of a 32.32 position, as the resampler forms it: (iu + 0.5 - u) P rounded.
inline int32_t PhaseAt(int64_t position, int32_t phases) {
  const int64_t offset = (int64_t{1} << 31) - (position & 0xFFFFFFFF);
  return static_cast<int32_t>((offset * phases + (int64_t{1} << 31)) >> 32);
}

// Nearest samples of the covered span: every position there lies inside the image.
template <int32_t kChannels>
void NearestSpan(const ImageSamples& image, int64_t u, int64_t v, int64_t du, int64_t dv,
                 int32_t count, uint8_t* out) {
  const int64_t channels = kChannels > 0 ? kChannels : image.channels;
  const uint8_t* base = image.data.data();
  const int64_t row_bytes = image.row_bytes;
  if constexpr (kChannels == 3) {
    // Four bytes a pixel, the fourth overwritten by the next pixel, while both the image and
    // the span have a byte past it.
    const int64_t last_whole = static_cast<int64_t>(image.data.size()) - 4;
    for (; count > 1; --count, u += du, v += dv, out += 3) {
      const int64_t at = (v >> 32) * row_bytes + (u >> 32) * 3;
      if (at > last_whole) break;
      std::memcpy(out, base + at, 4);
    }
  }
  for (int32_t i = 0; i < count; ++i, u += du, v += dv, out += channels) {
    const uint8_t* pixel = base + (v >> 32) * row_bytes + (u >> 32) * channels;
    if constexpr (kChannels > 0) {
      for (int32_t c = 0; c < kChannels; ++c) out[c] = pixel[c];
    } else {
      std::memcpy(out, pixel, static_cast<size_t>(channels));
    }
  }
}

// The covered span filtered: windows inside the image through FilterWindow, those reaching
// past an edge through FilterImageRow, which reads the edge pixels as the plain path does.
template <int32_t kTaps, int32_t kChannels, typename Sum>
void FilterSpan(const ImageSamples& image, const KernelWeightTable& table, int64_t u, int64_t v,
                int64_t du, int64_t dv, int32_t count, uint8_t* out) {
  const int32_t n = table.taps;
  const int32_t channels = kChannels > 0 ? kChannels : image.channels;
  const uint8_t* base = image.data.data();
  const int64_t row_bytes = image.row_bytes;
  const int64_t width = image.width, height = image.height;
  const int64_t size = static_cast<int64_t>(image.data.size());
  const int32_t phases = table.phases;
  for (int32_t i = 0; i < count; ++i, u += du, v += dv, out += channels) {
    const int32_t phase_x = PhaseAt(u, phases);
    const int32_t phase_y = PhaseAt(v, phases);
    const int64_t tx = (u >> 32) + table.WindowStart(phase_x);
    const int64_t ty = (v >> 32) + table.WindowStart(phase_y);
    if (tx >= 0 && tx + n <= width && ty >= 0 && ty + n <= height) {
      const uint8_t* window = base + ty * row_bytes + tx * channels;
      if constexpr (kHasWindowLanes && kTaps == 4 && (kChannels == 3 || kChannels == 4) &&
                    sizeof(Sum) == 4) {
        // The lanes read 16 bytes from each window row's start.
        if ((ty + 3) * row_bytes + tx * channels + 16 <= size) {
          FilterWindow4x4Lanes(window, row_bytes, kChannels, table.Row(phase_x),
                               table.Row(phase_y), out);
          continue;
        }
      }
      FilterWindow<kTaps, kChannels, Sum>(window, row_bytes, n, channels, table.Row(phase_x),
                                          table.Row(phase_y), out);
    } else {
      const FilterTap tap{tx, ty, phase_x, phase_y};
      FilterImageRow(image, {}, table, {&tap, 1}, {out, static_cast<size_t>(channels)});
    }
  }
}

template <int32_t kTaps, typename Sum>
void FilterSpanForChannels(const ImageSamples& image, const KernelWeightTable& table, int64_t u,
                           int64_t v, int64_t du, int64_t dv, int32_t count, uint8_t* out) {
  switch (image.channels) {
    case 1: FilterSpan<kTaps, 1, Sum>(image, table, u, v, du, dv, count, out); break;
    case 3: FilterSpan<kTaps, 3, Sum>(image, table, u, v, du, dv, count, out); break;
    case 4: FilterSpan<kTaps, 4, Sum>(image, table, u, v, du, dv, count, out); break;
    default: FilterSpan<kTaps, 0, Sum>(image, table, u, v, du, dv, count, out); break;
  }
}

template <typename Sum>
void FilterSpanForTaps(const ImageSamples& image, const KernelWeightTable& table, int64_t u,
                       int64_t v, int64_t du, int64_t dv, int32_t count, uint8_t* out) {
  switch (table.taps) {
    case 2: FilterSpanForChannels<2, Sum>(image, table, u, v, du, dv, count, out); break;
    case 3: FilterSpanForChannels<3, Sum>(image, table, u, v, du, dv, count, out); break;
    case 4: FilterSpanForChannels<4, Sum>(image, table, u, v, du, dv, count, out); break;
    case 6: FilterSpanForChannels<6, Sum>(image, table, u, v, du, dv, count, out); break;
    case 8: FilterSpanForChannels<8, Sum>(image, table, u, v, du, dv, count, out); break;
    default: FilterSpanForChannels<0, Sum>(image, table, u, v, du, dv, count, out); break;
  }
}

}  // namespace

void ImageAxisSpan(int64_t start, int64_t step, int64_t low, int64_t high, int32_t count,
                   int32_t& first, int32_t& last) {
  Wide from = 0, to = std::max(count, 0);
  if (step == 0) {
    if (start < low || start >= high) to = 0;
  } else if (step > 0) {
    from = CeilDiv(Wide{low} - start, step);
    to = std::min(to, CeilDiv(Wide{high} - start, step));
  } else {
    const Wide s = -Wide{step};
    from = FloorDiv(Wide{start} - high, s) + 1;
    to = std::min(to, FloorDiv(Wide{start} - low, s) + 1);
  }
  from = std::clamp<Wide>(from, 0, std::max(count, 0));
  to = std::clamp<Wide>(to, from, std::max(count, 0));
  first = static_cast<int32_t>(from);
  last = static_cast<int32_t>(to);
}

ImageAffineRows::ImageAffineRows(const KernelWeightTable* table) : table_(table) {
  if (table_ == nullptr || table_->taps < 1 || table_->phases < 1) return;
  int64_t largest = 0;
  for (int32_t phase = -table_->phases / 2; phase <= table_->phases / 2; ++phase) {
    const int16_t* row = table_->Row(phase);
    int64_t sum = 0;
    for (int32_t j = 0; j < table_->taps; ++j) sum += std::abs(int64_t{row[j]});
    largest = std::max(largest, sum);
  }
  sums_fit_32_bits_ = WindowSumsFit32(largest);
}

bool ImageAffineRows::SampleRow(const ImageSamples& image, const ImageMapping& mapping,
                                ImageWrap wrap, int32_t x, int32_t y, int32_t count,
                                std::span<uint8_t> color, std::span<uint8_t> coverage) const {
  if (mapping.dv_dx == 0 || wrap.period_x > 0 || wrap.period_y > 0 || count <= 0 ||
      !ImageSamplesValid(image) || mapping.width != image.width ||
      mapping.height != image.height) {
    return false;
  }
  const size_t channels = static_cast<size_t>(image.channels);
  if (color.size() < static_cast<size_t>(count) * channels ||
      coverage.size() < static_cast<size_t>(count)) {
    return false;
  }
  const bool filtered = table_ != nullptr && table_->taps > 1;
  if (filtered && table_->taps > kMaxFilterTaps) return false;
  ImageRowStepper stepper(mapping, x, y, count);
  if (!stepper.Fast()) return false;
  int64_t u = 0, v = 0;
  stepper.Next(u, v);

  // The covered span, and within it the part whose positions lie inside the samples (the
  // coverage of a crop reaches past them: those pixels read the nearest edge).
  const int64_t du = mapping.du_dx, dv = mapping.dv_dx;
  auto span_of = [&](int64_t low_u, int64_t high_u, int64_t low_v, int64_t high_v,
                     int32_t& first, int32_t& last) {
    int32_t first_u = 0, last_u = 0, first_v = 0, last_v = 0;
    ImageAxisSpan(u, du, low_u, high_u, count, first_u, last_u);
    ImageAxisSpan(v, dv, low_v, high_v, count, first_v, last_v);
    first = std::max(first_u, first_v);
    last = std::max(first, std::min(last_u, last_v));
  };
  int32_t first = 0, last = 0, inner_first = 0, inner_last = 0;
  span_of(mapping.cover_u0, mapping.cover_u1, mapping.cover_v0, mapping.cover_v1, first, last);
  span_of(std::max<int64_t>(mapping.cover_u0, 0), std::min(mapping.cover_u1, mapping.width << 32),
          std::max<int64_t>(mapping.cover_v0, 0), std::min(mapping.cover_v1, mapping.height << 32),
          inner_first, inner_last);
  if (inner_first >= inner_last) inner_first = inner_last = last;

  uint8_t* out = color.data();
  std::memset(out, 0, static_cast<size_t>(first) * channels);
  std::memset(coverage.data(), 0, static_cast<size_t>(first));
  std::memset(out + static_cast<size_t>(last) * channels, 0,
              static_cast<size_t>(count - last) * channels);
  std::memset(coverage.data() + last, 0, static_cast<size_t>(count - last));
  if (first == last) return true;
  std::memset(coverage.data() + first, 255, static_cast<size_t>(last - first));

  auto position = [&](int32_t i, int64_t start, int64_t step) { return start + step * i; };
  if (filtered) {
    uint8_t* span_out = out + static_cast<size_t>(first) * channels;
    const int64_t u_first = position(first, u, du), v_first = position(first, v, dv);
    if (sums_fit_32_bits_) {
      FilterSpanForTaps<int32_t>(image, *table_, u_first, v_first, du, dv, last - first,
                                 span_out);
    } else {
      FilterSpanForTaps<int64_t>(image, *table_, u_first, v_first, du, dv, last - first,
                                 span_out);
    }
    return true;
  }
  // Nearest: the pixels between the covered and the inner span clamp as the plain path does.
  const uint8_t* base = image.data.data();
  for (int32_t i = first; i < last; ++i) {
    if (i == inner_first) i = inner_last;
    if (i >= last) break;
    const int64_t px = std::clamp<int64_t>(position(i, u, du) >> 32, 0, image.width - 1);
    const int64_t py = std::clamp<int64_t>(position(i, v, dv) >> 32, 0, image.height - 1);
    std::memcpy(out + static_cast<size_t>(i) * channels,
                base + py * image.row_bytes + px * image.channels, channels);
  }
  const int32_t span = inner_last - inner_first;
  if (span == 0) return true;
  uint8_t* span_out = out + static_cast<size_t>(inner_first) * channels;
  const int64_t u_first = position(inner_first, u, du), v_first = position(inner_first, v, dv);
  switch (channels) {
    case 1: NearestSpan<1>(image, u_first, v_first, du, dv, span, span_out); break;
    case 3: NearestSpan<3>(image, u_first, v_first, du, dv, span, span_out); break;
    case 4: NearestSpan<4>(image, u_first, v_first, du, dv, span, span_out); break;
    default: NearestSpan<0>(image, u_first, v_first, du, dv, span, span_out); break;
  }
  return true;
}

}  // namespace scryva
