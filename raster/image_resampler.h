#pragma once
// Filtered image sampling: the kernel of a filter mode chosen at the image's scale on the
// device, its weight table, and the rows sampled through it.

#include <cstdint>
#include <span>
#include <vector>

#include "raster/enlarged_filter_rows.h"
#include "raster/image_filter_rows.h"
#include "raster/image_kernel_choice.h"
#include "raster/image_kernel_weights.h"
#include "raster/image_mapping.h"
#include "raster/image_sampling.h"
#include "runtime/fixed.h"

namespace scryva {

// How an image is sampled: the nearest pixel, or through the kernels of a filter mode (0 to 9,
// other values act as 2) and variant (0 to 5, used by modes 3 to 6).
struct ImageFilter {
  bool nearest = true;
  int32_t mode = 2;
  int32_t variant = 2;
};

// One scale for the mapping: the mean of the image pixel's two device lengths when either
// exceeds 1.0, else the smaller; 16.16, at least the smallest positive value.
Fixed ImageNominalScale(const ImageMapping& mapping);

class ImageResampler {
 public:
  ImageResampler(const ImageMapping& mapping, const ImageFilter& filter);

  const ImageKernelChoice& Choice() const { return choice_; }
  const KernelWeightTable& Table() const { return table_; }

  // The window of the position (u, v) (32.32 image pixels).
  FilterTap TapAt(int64_t u, int64_t v) const;

  // Like SampleNearestRow, each pixel filtered; `taps` is scratch of at least `count` records.
  // Without rotation or skew the window rows are summed once per source column, or, when the
  // image is enlarged, each image row is filtered across once for every device row over it;
  // those rows are kept for the next call, so samples at the same address and size must not
  // change between calls.
  void SampleRow(const ImageSamples& image, const ImageMapping& mapping, ImageWrap wrap,
                 int32_t x, int32_t y, int32_t count, std::span<uint8_t> color,
                 std::span<uint8_t> coverage, std::span<FilterTap> taps);

  // Whether every pixel of the row filters to exactly its nearest sample: an upright row of
  // whole-pixel steps whose phases weigh one pixel, the one under the position, at 1.0 and
  // the rest at 0 (an interpolating kernel at 1:1 with pixel centres on pixel centres).
  bool SamplesAsNearest(const ImageMapping& mapping, int32_t x, int32_t y, int32_t count) const;

 private:
  // 1.0 in the weight rows.
  static constexpr int16_t kUnitWeight = 2048;
  int32_t PhaseOf(int64_t position) const;
  // The phase's weights are 1.0 on the pixel that holds the position and 0 elsewhere.
  bool UnitTapAt(int32_t phase) const;

  // Where the taps across of an upright row came from: every row of an upright mapping
  // starts at the same u, so the next row's columns, phases and coverage across are these.
  struct AcrossKey {
    int64_t u = 0;
    int64_t du_dx = 0;
    int64_t cover_u0 = 0;
    int64_t cover_u1 = 0;
    int32_t period_x = 0;
    int32_t count = -1;
    bool operator==(const AcrossKey&) const = default;
  };
  void HoldTapsAcross(const ImageMapping& mapping, ImageWrap wrap, int64_t u, int32_t count);

  ImageKernelChoice choice_;
  KernelWeightTable table_;
  std::vector<int32_t> column_sums_;
  AcrossKey across_key_;
  std::vector<FilterTap> across_taps_;
  std::vector<uint8_t> across_covered_;
  EnlargedFilterRows enlarged_;
};

}  // namespace scryva
