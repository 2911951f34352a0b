#pragma once
// The filtering row function: each output pixel is a T x T window of image pixels weighted by
// the kernel table rows of its two phases. Windows that reach past the image read its edge
// pixels (or wrap by the tile periods), so no read ever leaves the samples.

#include <cstdint>
#include <span>
#include <vector>

#include "raster/image_kernel_weights.h"
#include "raster/image_sampling.h"

namespace scryva {

// One output pixel's window: its top-left pixel (may lie outside the image) and the signed
// phases that select the weight rows.
struct FilterTap {
  int64_t x = 0;
  int64_t y = 0;
  int32_t phase_x = 0;
  int32_t phase_y = 0;
};

// Writes taps.size() pixels of image.channels bytes into `out` (at least that long): per
// channel the sum over the window of wx[j] wy[i] p[i][j], in 64 bits, rounded from 2^22ths and
// clamped to 0..255 (negative lobes may overshoot either way). The samples must be valid and
// the table's tap count at most kMaxFilterTaps.
inline constexpr int32_t kMaxFilterTaps = 66;
void FilterImageRow(const ImageSamples& image, ImageWrap wrap, const KernelWeightTable& table,
                    std::span<const FilterTap> taps, std::span<uint8_t> out);

// The same result for taps that share one window row and y phase (an image drawn without
// rotation or skew), computed in two passes: each source column the taps reach is summed down
// the window once, then each output pixel sums its columns. Exact integer sums in both, so
// the bytes equal FilterImageRow's. `columns` is scratch, resized as needed. False (nothing
// written) when the columns reached are too many for the pass to pay (more than twice the
// pixels plus the window); the caller then filters directly.
bool FilterImageRowSeparable(const ImageSamples& image, ImageWrap wrap,
                             const KernelWeightTable& table, std::span<const FilterTap> taps,
                             std::span<uint8_t> out, std::vector<int32_t>& columns);

}  // namespace scryva
