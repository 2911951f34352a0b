#include "raster/image_sampling.h"

#include <algorithm>
#include <vector>

namespace scryva {
namespace {

// 128-bit positions: any device coordinate times any step stays exact.
__extension__ using Wide = __int128;

// A whole image coordinate as a pixel index: tiled by the period when there is one,
// otherwise clamped to the image; `inside` says whether the position lay inside it.
int64_t PixelIndex(int64_t index, int64_t size, int32_t period, bool& inside) {
  if (period > 0) {
    const int64_t wrapped = ((index % period) + period) % period;
    inside = true;
    return std::min(wrapped, size - 1);
  }
  inside = index >= 0 && index < size;
  return std::clamp<int64_t>(index, 0, size - 1);
}

}  // namespace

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
  const Wide u_start = Wide{mapping.u0} + Wide{mapping.du_dx} * x +
                           Wide{mapping.du_dy} * y;
  const Wide v_start = Wide{mapping.v0} + Wide{mapping.dv_dx} * x +
                           Wide{mapping.dv_dy} * y;
  // When both ends of the row lie within 2^62, positions step in 64 bits; otherwise every
  // position is formed in 128 bits and clamped far outside the image.
  constexpr Wide kFast = Wide{1} << 62;
  const Wide u_end = u_start + Wide{mapping.du_dx} * count;
  const Wide v_end = v_start + Wide{mapping.dv_dx} * count;
  const bool fast = u_start > -kFast && u_start < kFast && v_start > -kFast && v_start < kFast &&
                    u_end > -kFast && u_end < kFast && v_end > -kFast && v_end < kFast;
  int64_t u_fixed = fast ? static_cast<int64_t>(u_start) : 0;
  int64_t v_fixed = fast ? static_cast<int64_t>(v_start) : 0;
  const uint8_t* base = image.data.data();
  uint8_t* out = color.data();
  for (int32_t i = 0; i < count; ++i) {
    int64_t u = 0, v = 0;
    if (fast) {
      u = u_fixed >> 32;
      v = v_fixed >> 32;
      u_fixed += mapping.du_dx;
      v_fixed += mapping.dv_dx;
    } else {
      constexpr Wide kLimit = Wide{1} << 80;  // far outside any image
      u = static_cast<int64_t>(
          std::clamp<Wide>(u_start + Wide{mapping.du_dx} * i, -kLimit, kLimit) >> 32);
      v = static_cast<int64_t>(
          std::clamp<Wide>(v_start + Wide{mapping.dv_dx} * i, -kLimit, kLimit) >> 32);
    }
    bool inside_x = false, inside_y = false;
    const int64_t px = PixelIndex(u, image.width, wrap.period_x, inside_x);
    const int64_t py = PixelIndex(v, image.height, wrap.period_y, inside_y);
    const uint8_t* pixel = base + py * image.row_bytes + px * image.channels;
    if (channels == 3) {
      out[0] = pixel[0];
      out[1] = pixel[1];
      out[2] = pixel[2];
    } else {
      std::copy(pixel, pixel + channels, out);
    }
    out += channels;
    coverage[static_cast<size_t>(i)] = inside_x && inside_y ? 255 : 0;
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
