#pragma once
// Reading unpacked image samples at device pixels: nearest sampling under an ImageMapping,
// clamped to the image or tiled, and the box average over 2^L x 2^L blocks that reduces an
// image before it is sampled under strong minification.

#include <cstdint>
#include <span>

#include "raster/image_mapping.h"

namespace scryva {

// Unpacked samples: `channels` bytes per pixel, rows `row_bytes` apart. Not owned.
struct ImageSamples {
  std::span<const uint8_t> data;
  int64_t row_bytes = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 1;
};

// True when every row of the samples lies inside `data`.
bool ImageSamplesValid(const ImageSamples& image);

// How positions outside the image are read. A period of 0 (or less) does not tile that axis:
// the nearest edge pixel is read and the coverage is 0 outside the image.
struct ImageWrap {
  int32_t period_x = 0;
  int32_t period_y = 0;
};

// The 32.32 image positions of the centres of device pixels x, x + 1, ... of row y, in order.
// Rows whose ends lie within 2^62 step in 64 bits; others form each position in 128 bits and
// clamp it to [-2^62, 2^63 - 1], far outside any image.
class ImageRowStepper {
 public:
  ImageRowStepper(const ImageMapping& mapping, int32_t x, int32_t y, int32_t count);
  void Next(int64_t& u, int64_t& v);
  // The row's positions step in 64 bits.
  bool Fast() const { return fast_; }

 private:
  __extension__ using Wide = __int128;
  Wide u_start_ = 0;
  Wide v_start_ = 0;
  int64_t du_ = 0;
  int64_t dv_ = 0;
  int64_t u_ = 0;
  int64_t v_ = 0;
  int64_t index_ = 0;
  bool fast_ = false;
};

// A whole image coordinate as a pixel index: tiled by the period when there is one (then the
// index is also kept below `size`), otherwise clamped to [0, size - 1].
int64_t ImagePixelIndex(int64_t index, int64_t size, int32_t period);

// Whether the position (32.32) lies in the covered part of the mapping along one axis, or the
// axis tiles.
inline bool ImagePositionCovered(int64_t position, int64_t low, int64_t high, int32_t period) {
  return period > 0 || (position >= low && position < high);
}

// Samples `count` device pixels of row `y` from column `x`: channels bytes each into `color`
// and one coverage byte each (255 where the pixel centre falls inside the image or the axis
// tiles, else 0) into `coverage`. The mapping's width and height must be the samples'. Writes
// nothing when the spans are too short or the samples invalid.
void SampleNearestRow(const ImageSamples& image, const ImageMapping& mapping, ImageWrap wrap,
                      int32_t x, int32_t y, int32_t count, std::span<uint8_t> color,
                      std::span<uint8_t> coverage);

// The size of an image reduced by 2^level (partial blocks at the right and bottom count).
int32_t ReducedImageSize(int32_t size, int32_t level);

// Averages 2^level x 2^level blocks of `image` into `out` (ReducedImageSize of the width times
// channels bytes per row, rows packed); partial blocks average the pixels they hold, rounded to
// nearest. False when level is outside 0..15, the samples are invalid or `out` is too short.
bool BoxReduceImage(const ImageSamples& image, int32_t level, std::span<uint8_t> out);

}  // namespace scryva
