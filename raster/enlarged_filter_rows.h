#pragma once
// Filtered rows of an image enlarged without rotation or skew. Every device row reads the same
// columns at the same x phases, and each image row lies under several device rows, so each
// image row is filtered across once (sum of wx[j] p[j] per device pixel and channel, exact in
// 32 bits) into a ring of the few rows the window needs, and each device row combines the
// ring's rows with its y weights (window_row_combine.h). Integer sums are exact, so the bytes
// equal FilterImageRow's for the same taps.

#include <cstdint>
#include <span>
#include <vector>

#include "raster/image_filter_rows.h"
#include "raster/image_kernel_weights.h"
#include "raster/image_mapping.h"
#include "raster/image_sampling.h"

namespace scryva {

class EnlargedFilterRows {
 public:
  // Rows filtered through `table`, which every FilterRow call is given again.
  explicit EnlargedFilterRows(const KernelWeightTable& table);

  static constexpr int32_t kMaxRingRows = 8;

  // Whether rows of this mapping are worth filtering this way: upright, each image row under
  // more than one device row, and a window of 2 to kMaxRingRows rows.
  bool Suits(const ImageMapping& mapping) const;

  // Forgets the rows filtered so far: the taps across have changed.
  void Forget() { slot_rows_.assign(slot_rows_.size(), -1); }

  // Writes across.size() pixels into `out`, given the taps across (x and phase_x) of every
  // device pixel, the window's top row `top` (may lie outside the image) and its y phase. The
  // taps across must be those of the rows held, or Forget() called since they changed. False,
  // with nothing written, when the table is not the constructor's or the samples or `out` are
  // unusable.
  bool FilterRow(const ImageSamples& image, ImageWrap wrap, const KernelWeightTable& table,
                 std::span<const FilterTap> across, int64_t top, int32_t phase_y,
                 std::span<uint8_t> out);

 private:
  // Where the held rows came from: the same samples, tiling and row length.
  struct Source {
    const uint8_t* data = nullptr;
    int64_t row_bytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    int32_t period_x = 0;
    int64_t count = -1;
    bool operator==(const Source&) const = default;
  };
  static void FilterAcross(const ImageSamples& image, ImageWrap wrap,
                           const KernelWeightTable& table, std::span<const FilterTap> across,
                           int64_t row, int32_t* out);

  int32_t taps_ = 0;
  bool sums_fit_32_bits_ = false;
  Source source_;
  // kMaxRingRows rows of count * channels sums; slot_rows_[s] is the image row slot s holds,
  // -1 for none.
  std::vector<int32_t> ring_;
  std::vector<int64_t> slot_rows_;
};

}  // namespace scryva
