#pragma once
// Which reconstruction kernel a filter mode uses at an image scale, and how many taps it needs:
// the radius grows under minification (up to a per-mode limit) so every source pixel is read.

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

enum ImageKernel : int32_t {
  kKernelBox = 0,
  kKernelTent = 1,
  kKernelKeysCubic = 2,
  kKernelMitchellNetravali = 3,
  kKernelCubicBSpline = 4,
  kKernelWindowedSinc3 = 5,
  kKernelWindowedSinc4 = 6,
};

struct ImageKernelChoice {
  int32_t kernel = kKernelBox;
  Fixed radius = kFixedHalf;   // r at scale 1.0
  int32_t tap_limit = 66;      // L
  Fixed keys_a = 0;            // the Keys cubic's parameter, rounded to a tenth
  Fixed effective_radius = 0;  // R
  int32_t first_tap = 0;       // lo
  int32_t last_tap = 0;        // hi
  int32_t tap_count = 1;       // T
  Fixed kernel_scale = 0;      // v = 2r / T
};

// Mode 0 to 9 (other values act as mode 2), variant 0 to 5 (modes 3 to 6), scale s and second
// scale s2 (0 when not given), all scales 16.16. Scales of 0 or less are taken as the smallest
// positive scale, so the choice is always a box of bounded size.
ImageKernelChoice ChooseImageKernel(int32_t mode, int32_t variant, Fixed scale, Fixed scale2);

}  // namespace scryva
