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

struct KernelWeightTable {
  int32_t taps = 0;
  int32_t phases = 0;  // P; signed phases run from -P/2 to P/2
  // (P + 1) rows of `taps` weights; row P/2 + f holds phase f, tap first_tap first.
  std::vector<int16_t> weights;

  const int16_t* Row(int32_t phase) const {
    return weights.data() + static_cast<size_t>((phases / 2 + phase) * taps);
  }
};

// Weight of tap j at phase f: K((j + f / P) v') v' with v' = min(v, 1.0), normalised per row
// in 16.16 and rounded to 2048ths.
KernelWeightTable BuildKernelWeights(const ImageKernelChoice& choice);

}  // namespace scryva
