#include "raster/image_kernel_choice.h"

#include <algorithm>

namespace scryva {
namespace {

constexpr Fixed k095 = 62259;
constexpr Fixed k067 = 43909;
constexpr Fixed k045 = 29491;
constexpr Fixed k030 = 19659;
constexpr Fixed k022 = 14417;
constexpr Fixed kFour = 0x40000;

Fixed KeysBase(int32_t variant) {
  switch (variant) {
    case 0: return 0x4000;
    case 1: return 0x8000;
    case 3: return -39321;
    case 4: return -52428;
    default: return 0;
  }
}

// a rounded to a tenth: round(10 a) as a whole number times 0.1.
Fixed RoundToTenth(Fixed a) {
  const int64_t tenths = (int64_t{a} * 10 + (a >= 0 ? kFixedHalf : -kFixedHalf)) / kFixedOne;
  return FixedMul(static_cast<Fixed>(tenths * kFixedOne), 6553);
}

}  // namespace

ImageKernelChoice ChooseImageKernel(int32_t mode, int32_t variant, Fixed scale, Fixed scale2) {
  ImageKernelChoice c;
  const Fixed s = std::max<Fixed>(scale, 1);
  auto set = [&](int32_t kernel, Fixed radius, int32_t limit) {
    c.kernel = kernel;
    c.radius = radius;
    c.tap_limit = limit;
  };
  if (mode == 0 || mode == 1) {
    set(kKernelBox, kFixedHalf, 66);
  } else if (mode >= 3 && mode <= 6) {
    const bool spline = variant == 5;
    const int32_t cubic = spline ? kKernelCubicBSpline : kKernelKeysCubic;
    const Fixed base = KeysBase(variant);
    if (s > kFour) {
      set(spline ? kKernelCubicBSpline : kKernelMitchellNetravali, 2 * kFixedOne, 4);
    } else if (s >= k095) {
      set(cubic, 2 * kFixedOne, 4);
      c.keys_a = RoundToTenth(InterpolateLinear(k095, base - 52428, kFour, -26214, s));
    } else if (s >= k045) {
      set(cubic, 2 * kFixedOne, s >= k067 ? 6 : 8);
      const Fixed t = std::max<Fixed>(scale2 != 0 ? scale2 : s, 2048);
      c.keys_a = RoundToTenth(InterpolateLinear(2048, base - 2 * kFixedOne, k067, -52428, t));
    } else {
      const int32_t limits[] = {16, 20, 24, 32};
      set(kKernelBox, kFixedHalf, limits[mode - 3]);
    }
  } else if (mode >= 7 && mode <= 9) {
    if (s >= k095) {
      set(mode == 9 ? kKernelWindowedSinc4 : kKernelWindowedSinc3,
          (mode == 9 ? 4 : 3) * kFixedOne, 66);
    } else if (s >= k067) {
      set(kKernelWindowedSinc4, 4 * kFixedOne, 66);
    } else {
      set(kKernelBox, kFixedHalf, 66);
    }
  } else if (s > k095) {
    set(kKernelTent, kFixedOne, 2);
  } else if (s > k067) {
    set(kKernelTent, kFixedOne, 3);
  } else if (s > k045) {
    set(kKernelTent, kFixedOne, 4);
  } else if (s > k030) {
    set(kKernelTent, kFixedOne, 6);
  } else if (s >= k022) {
    set(kKernelTent, kFixedOne, 8);
  } else {
    set(kKernelBox, kFixedHalf, 16);
  }
  // Radius and taps, in 64 bits so no scale overflows the division.
  const Fixed diameter = 2 * c.radius;
  int64_t radius = c.radius;
  if (s < kFixedOne) {
    const int64_t grown = (int64_t{c.radius} << 16) / s;
    const int64_t cap = int64_t{std::max<int64_t>(c.tap_limit, diameter >> 16)} << 15;
    radius = std::min(grown, cap);
    if (radius > 0x20FFFF) radius = 0x210000;
  }
  c.effective_radius = static_cast<Fixed>(radius);
  c.first_tap = static_cast<int32_t>((int64_t{0x8000} - radius) >> 16);
  c.last_tap = static_cast<int32_t>(((radius + 0x8000) >> 16) - 1);
  c.tap_count = c.last_tap - c.first_tap + 1;
  c.kernel_scale = FixedDiv(diameter, c.tap_count << 16);
  return c;
}

}  // namespace scryva
