#include "raster/image_sampling.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace scryva {
ImageRowStepper::ImageRowStepper(const ImageMapping& m, int32_t x, int32_t y, int32_t count)
    : du_(m.du_dx), dv_(m.dv_dx) {
  u_start_ = Wide{m.u0} + Wide{m.du_dx} * x + Wide{m.du_dy} * y;
  v_start_ = Wide{m.v0} + Wide{m.dv_dx} * x + Wide{m.dv_dy} * y;
  constexpr Wide kFast = Wide{1} << 62;
  const Wide u_end = u_start_ + Wide{m.du_dx} * count;
  const Wide v_end = v_start_ + Wide{m.dv_dx} * count;
  fast_ = u_start_ > -kFast && u_start_ < kFast && v_start_ > -kFast && v_start_ < kFast &&
          u_end > -kFast && u_end < kFast && v_end > -kFast && v_end < kFast;
  if (fast_) {
    u_ = static_cast<int64_t>(u_start_);
    v_ = static_cast<int64_t>(v_start_);
  }
}

void ImageRowStepper::Next(int64_t& u, int64_t& v) {
  if (fast_) {
    u = u_;
    v = v_;
    u_ += du_;
    v_ += dv_;
    return;
  }
  constexpr Wide kLow = -(Wide{1} << 62);
  constexpr Wide kHigh = Wide{INT64_MAX};
  u = static_cast<int64_t>(std::clamp<Wide>(u_start_ + Wide{du_} * index_, kLow, kHigh));
  v = static_cast<int64_t>(std::clamp<Wide>(v_start_ + Wide{dv_} * index_, kLow, kHigh));
  ++index_;
}

int64_t ImagePixelIndex(int64_t index, int64_t size, int32_t period) {
  if (period > 0) return std::min(((index % period) + period) % period, size - 1);
  return std::clamp<int64_t>(index, 0, size - 1);
}

bool ImageSamplesValid(const ImageSamples& image) {
  if (image.width <= 0 || image.height <= 0 || image.channels <= 0 || image.channels > 32) {
    return false;
  }
  const int64_t pixel_bytes = int64_t{image.width} * image.channels;
  if (image.row_bytes < pixel_bytes) return false;
  const int64_t needed = image.row_bytes * (image.height - 1) + pixel_bytes;
  return needed <= static_cast<int64_t>(image.data.size());
}

namespace {

// Copies one pixel of `channels` bytes; the count is known at compile time unless 0.
template <int32_t kChannels>
inline void CopyPixel(const uint8_t* pixel, uint8_t* out, size_t channels) {
  if constexpr (kChannels > 0) {
    for (int32_t c = 0; c < kChannels; ++c) out[c] = pixel[c];
  } else {
    std::copy(pixel, pixel + channels, out);
  }
}

// The coverage of an upright row whose positions start at u (64-bit steps): 255 where the
// position lies in [cover_u0, cover_u1) on a covered image row. Positions stepping forwards
// enter and leave that span once, so the row is three runs found by division.
void FillUprightCoverage(const ImageMapping& mapping, bool inside_y, int64_t u, int32_t count,
                         uint8_t* cover) {
  const int64_t step = mapping.du_dx;
  if (!inside_y) {
    std::memset(cover, 0, static_cast<size_t>(count));
    return;
  }
  if (step <= 0) {
    for (int32_t i = 0; i < count; ++i, u += step) {
      cover[i] = u >= mapping.cover_u0 && u < mapping.cover_u1 ? 255 : 0;
    }
    return;
  }
  __extension__ using Wide = __int128;
  // The number of positions u + i step below `bound`, at most count.
  const auto below = [&](int64_t bound) -> int32_t {
    if (u >= bound) return 0;
    const Wide steps = (Wide{bound} - u + step - 1) / step;
    return static_cast<int32_t>(std::min<Wide>(steps, count));
  };
  const int32_t start = below(mapping.cover_u0);
  const int32_t end = std::max(start, below(mapping.cover_u1));
  std::memset(cover, 0, static_cast<size_t>(start));
  std::memset(cover + start, 255, static_cast<size_t>(end - start));
  std::memset(cover + end, 0, static_cast<size_t>(count - end));
}

// An upright row (one image row `row` throughout), positions u, u + du_dx, ... in 64 bits. The
// pixel indices and coverage are those of the general loop, found by segment: columns left of
// the image read its first pixel, those right of it its last, those inside step without
// clamping; a whole-pixel step inside copies runs of the image row. A tiled axis steps its
// position modulo the period instead of dividing at every pixel.
template <int32_t kChannels>
void SampleUprightRow(const ImageSamples& image, const ImageMapping& mapping, ImageWrap wrap,
                      const uint8_t* row, bool inside_y, int64_t u, int32_t count, uint8_t* out,
                      std::span<uint8_t> coverage) {
  const size_t channels = kChannels > 0 ? static_cast<size_t>(kChannels)
                                        : static_cast<size_t>(image.channels);
  const int64_t step = mapping.du_dx;
  const int64_t width = image.width;
  uint8_t* cover = coverage.data();
  if (wrap.period_x > 0) {
    // Tiled: every column is covered along x.
    std::fill_n(cover, count, inside_y ? uint8_t{255} : uint8_t{0});
    const int64_t period = int64_t{wrap.period_x} << 32;
    int64_t w = u % period;
    if (w < 0) w += period;
    int64_t wrapped_step = step % period;
    if (wrapped_step < 0) wrapped_step += period;
    for (int32_t i = 0; i < count;) {
      const int64_t index = w >> 32;
      if (step == (int64_t{1} << 32) && index < width) {
        // Whole-pixel steps: a run to the end of the period or of the image.
        const int64_t run = std::min<int64_t>(count - i, std::min<int64_t>(wrap.period_x, width) - index);
        std::memcpy(out, row + index * static_cast<int64_t>(channels),
                    static_cast<size_t>(run) * channels);
        out += run * static_cast<int64_t>(channels);
        i += static_cast<int32_t>(run);
        w += run << 32;
        if (w >= period) w -= period;
        continue;
      }
      CopyPixel<kChannels>(row + std::min(index, width - 1) * static_cast<int64_t>(channels), out,
                           channels);
      out += channels;
      ++i;
      w += wrapped_step;
      if (w >= period) w -= period;
    }
    return;
  }
  const uint8_t* first = row;
  int32_t i = 0;
  FillUprightCoverage(mapping, inside_y, u, count, cover);
  if (step > 0) {
    for (; i < count && u < 0; ++i, u += step, out += channels) {
      CopyPixel<kChannels>(first, out, channels);
    }
    const int64_t end = width << 32;
    if (step == (int64_t{1} << 32) && i < count && u < end) {
      // Whole-pixel steps: the image row itself.
      const int64_t run = std::min<int64_t>(count - i, width - (u >> 32));
      std::memcpy(out, row + (u >> 32) * static_cast<int64_t>(channels),
                  static_cast<size_t>(run) * channels);
      u += run * step;
      out += run * static_cast<int64_t>(channels);
      i += static_cast<int32_t>(run);
    }
    for (; i < count && u < end; ++i, u += step, out += channels) {
      CopyPixel<kChannels>(row + (u >> 32) * static_cast<int64_t>(channels), out, channels);
    }
  }
  for (; i < count; ++i, u += step, out += channels) {
    const int64_t index = std::clamp<int64_t>(u >> 32, 0, width - 1);
    CopyPixel<kChannels>(row + index * static_cast<int64_t>(channels), out, channels);
  }
}

}  // namespace

void SampleNearestRow(const ImageSamples& image, const ImageMapping& mapping, ImageWrap wrap,
                      int32_t x, int32_t y, int32_t count, std::span<uint8_t> color,
                      std::span<uint8_t> coverage) {
  if (count <= 0 || !ImageSamplesValid(image) || mapping.width != image.width ||
      mapping.height != image.height) {
    return;
  }
  const size_t channels = static_cast<size_t>(image.channels);
  if (color.size() < static_cast<size_t>(count) * channels ||
      coverage.size() < static_cast<size_t>(count)) {
    return;
  }
  ImageRowStepper stepper(mapping, x, y, count);
  const uint8_t* base = image.data.data();
  uint8_t* out = color.data();
  // Periods up to 2^30 keep the stepped position and its step below 2^63.
  if (mapping.dv_dx == 0 && stepper.Fast() && wrap.period_x <= (int32_t{1} << 30)) {
    // Upright: one image row for the whole device row.
    int64_t u = 0, v = 0;
    stepper.Next(u, v);
    const uint8_t* row =
        base + ImagePixelIndex(v >> 32, image.height, wrap.period_y) * image.row_bytes;
    const bool inside_y =
        ImagePositionCovered(v, mapping.cover_v0, mapping.cover_v1, wrap.period_y);
    switch (channels) {
      case 1: SampleUprightRow<1>(image, mapping, wrap, row, inside_y, u, count, out, coverage); break;
      case 3: SampleUprightRow<3>(image, mapping, wrap, row, inside_y, u, count, out, coverage); break;
      case 4: SampleUprightRow<4>(image, mapping, wrap, row, inside_y, u, count, out, coverage); break;
      default: SampleUprightRow<0>(image, mapping, wrap, row, inside_y, u, count, out, coverage); break;
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    int64_t u = 0, v = 0;
    stepper.Next(u, v);
    const int64_t px = ImagePixelIndex(u >> 32, image.width, wrap.period_x);
    const int64_t py = ImagePixelIndex(v >> 32, image.height, wrap.period_y);
    const uint8_t* pixel = base + py * image.row_bytes + px * image.channels;
    if (channels == 3) {
      out[0] = pixel[0];
      out[1] = pixel[1];
      out[2] = pixel[2];
    } else {
      std::copy(pixel, pixel + channels, out);
    }
    out += channels;
    const bool inside =
        ImagePositionCovered(u, mapping.cover_u0, mapping.cover_u1, wrap.period_x) &&
        ImagePositionCovered(v, mapping.cover_v0, mapping.cover_v1, wrap.period_y);
    coverage[static_cast<size_t>(i)] = inside ? 255 : 0;
  }
}

int32_t ReducedImageSize(int32_t size, int32_t level) {
  if (size <= 0 || level < 0 || level > 15) return 0;
  return static_cast<int32_t>((int64_t{size} + (int64_t{1} << level) - 1) >> level);
}

bool BoxReduceImage(const ImageSamples& image, int32_t level, std::span<uint8_t> out) {
  if (level < 0 || level > 15 || !ImageSamplesValid(image)) return false;
  const int64_t out_width = ReducedImageSize(image.width, level);
  const int64_t out_height = ReducedImageSize(image.height, level);
  const int64_t channels = image.channels;
  if (static_cast<int64_t>(out.size()) < out_width * out_height * channels) return false;
  const int64_t block = int64_t{1} << level;
  std::vector<uint64_t> sums(static_cast<size_t>(out_width * channels));
  for (int64_t oy = 0; oy < out_height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const int64_t y_end = std::min<int64_t>(image.height, (oy + 1) * block);
    const int64_t rows = y_end - oy * block;
    for (int64_t sy = oy * block; sy < y_end; ++sy) {
      const uint8_t* row = image.data.data() + sy * image.row_bytes;
      for (int64_t sx = 0; sx < image.width; ++sx) {
        for (int64_t c = 0; c < channels; ++c) {
          sums[static_cast<size_t>((sx >> level) * channels + c)] += row[sx * channels + c];
        }
      }
    }
    uint8_t* dest = out.data() + oy * out_width * channels;
    for (int64_t ox = 0; ox < out_width; ++ox) {
      const int64_t cols = std::min<int64_t>(image.width, (ox + 1) * block) - ox * block;
      const uint64_t count = static_cast<uint64_t>(cols * rows);
      for (int64_t c = 0; c < channels; ++c) {
        const uint64_t sum = sums[static_cast<size_t>(ox * channels + c)];
        dest[ox * channels + c] = static_cast<uint8_t>((sum + count / 2) / count);
      }
    }
  }
  return true;
}

}  // namespace scryva
