#pragma once
// The reconstruction kernels and the per-phase weight rows built from them: signed 16-bit
// weights with 2048 = 1.0, one row per signed sub-pixel phase, each normalised so that flat
// areas stay flat.

#include <cstdint>
#include <vector>

#include "raster/image_kernel_choice.h"
#include "runtime/fixed.h"

namespace scryva {

// The kernel's value at x (16.16); 0 outside its radius.
Fixed EvaluateImageKernel(const ImageKernelChoice& choice, Fixed x);

// Phase count P: 32 for v >= 1.0, else round(32 v), at least 2, made even.
int32_t KernelPhaseCount(Fixed kernel_scale);

// A sample position u (in pixels, pixel k's centre at k + 0.5) lies in pixel iu = floor(u) at
// the signed phase f = round((iu + 0.5 - u) P), -P/2 to P/2. Its window of T pixels starts at
// pixel iu + KernelWeightTable::WindowStart(f): the taps lo..hi around iu, moved one pixel right
// when T is even and the position lies right of the centre (f < 0), so the window always holds
// the T pixels nearest to u.
struct KernelWeightTable {
  int32_t taps = 0;
  int32_t phases = 0;  // P; signed phases run from -P/2 to P/2
  int32_t first_tap = 0;  // lo
  // (P + 1) rows of `taps` weights; row P/2 + f holds phase f, the window's first pixel first.
  std::vector<int16_t> weights;

  int32_t WindowStart(int32_t phase) const {
    return first_tap + ((taps & 1) == 0 && phase < 0 ? 1 : 0);
  }

  const int16_t* Row(int32_t phase) const {
    return weights.data() + static_cast<size_t>((phases / 2 + phase) * taps);
  }
};

// Weight of the window's pixel iu + j at phase f: K((j + f / P) v') v' with v' = min(v, 1.0),
// normalised per row and rounded to 2048ths (the rounding left over goes to the largest
// weight: every row sums to exactly 2048). Every row is evaluated directly for its own
// window, so a negative phase needs no mirrored row.
KernelWeightTable BuildKernelWeights(const ImageKernelChoice& choice);

}  // namespace scryva
