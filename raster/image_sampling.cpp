#include "raster/image_sampling.h"

#include <algorithm>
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
  if (mapping.dv_dx == 0 && stepper.Fast()) {
    // Upright: one image row for the whole device row.
    int64_t u = 0, v = 0;
    stepper.Next(u, v);
    const uint8_t* row =
        base + ImagePixelIndex(v >> 32, image.height, wrap.period_y) * image.row_bytes;
    const bool inside_y =
        ImagePositionCovered(v, mapping.cover_v0, mapping.cover_v1, wrap.period_y);
    for (int32_t i = 0; i < count; ++i, u += mapping.du_dx) {
      const uint8_t* pixel =
          row + ImagePixelIndex(u >> 32, image.width, wrap.period_x) * image.channels;
      if (channels == 3) {
        out[0] = pixel[0];
        out[1] = pixel[1];
        out[2] = pixel[2];
      } else {
        std::copy(pixel, pixel + channels, out);
      }
      out += channels;
      const bool inside =
          inside_y && ImagePositionCovered(u, mapping.cover_u0, mapping.cover_u1, wrap.period_x);
      coverage[static_cast<size_t>(i)] = inside ? 255 : 0;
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
