#pragma once
// Rows of an image drawn turned (each device row crosses image rows), sampled as the plain
// row functions sample them but with the per-pixel work moved out of the loop: each row's
// covered span is found once by solving the two axis ranges for the column index, so the
// pixels outside it are cleared without being mapped and the pixels inside it read the image
// without clamping; a filter window that lies inside the image is summed by a kernel whose
// tap and channel counts are known at compile time, in 32 bits when the weight table cannot
// overflow them.
//
// Contract: for every row it accepts, the coverage bytes equal those of SampleNearestRow (or
// ImageResampler::SampleRow with the same table), and the colour bytes equal theirs where the
// coverage is 255 and are 0 where it is 0: the premultiplied row an image paint wants.

#include <cstdint>
#include <span>

#include "raster/image_kernel_weights.h"
#include "raster/image_mapping.h"
#include "raster/image_sampling.h"

namespace scryva {

class ImageAffineRows {
 public:
  // `table` (null for nearest sampling) must outlive this; a one-tap table samples nearest,
  // as the resampler does.
  explicit ImageAffineRows(const KernelWeightTable* table);

  // Samples `count` device pixels of row `y` from column `x`. False, with nothing written,
  // for rows the plain functions must sample: rows that stay on one image row (the upright
  // paths handle them), tiled axes, positions beyond 64-bit stepping, unusable samples or
  // spans too short.
  bool SampleRow(const ImageSamples& image, const ImageMapping& mapping, ImageWrap wrap,
                 int32_t x, int32_t y, int32_t count, std::span<uint8_t> color,
                 std::span<uint8_t> coverage) const;

 private:
  const KernelWeightTable* table_ = nullptr;
  // Every window sum, rounding included, stays below 2^31 for any samples.
  bool sums_fit_32_bits_ = false;
};

// The column indices i in [0, count) at which start + i * step lies in [low, high), as
// [first, last) (first == last when there are none). Exact for any 64-bit values.
void ImageAxisSpan(int64_t start, int64_t step, int64_t low, int64_t high, int32_t count,
                   int32_t& first, int32_t& last);

}  // namespace scryva
