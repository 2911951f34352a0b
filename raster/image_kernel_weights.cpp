#include "raster/image_kernel_weights.h"

#include <algorithm>
#include <cstdlib>

namespace scryva {
namespace {

// Products of 16.16 values in 64 bits: kernel arguments stay below 34.0, so nothing wraps.
int64_t Mul(int64_t a, int64_t b) { return (a * b) >> 16; }

int64_t Keys(int64_t x, int64_t a) {
  const int64_t x2 = Mul(x, x), x3 = Mul(x2, x);
  if (x < kFixedOne) return Mul(a + 2 * kFixedOne, x3) - Mul(a + 3 * kFixedOne, x2) + kFixedOne;
  if (x < 2 * kFixedOne) return Mul(a, x3) - 5 * Mul(a, x2) + 8 * Mul(a, x) - 4 * a;
  return 0;
}

int64_t MitchellNetravali(int64_t x) {
  const int64_t b = kFixedOneThird, c = kFixedOneThird;
  const int64_t x2 = Mul(x, x), x3 = Mul(x2, x);
  if (x < kFixedOne) {
    return (Mul(12 * kFixedOne - 9 * b - 6 * c, x3) + Mul(12 * b + 6 * c - 18 * kFixedOne, x2) +
            6 * kFixedOne - 2 * b) / 6;
  }
  if (x < 2 * kFixedOne) {
    return (Mul(-b - 6 * c, x3) + Mul(6 * b + 30 * c, x2) + Mul(-12 * b - 48 * c, x) + 8 * b +
            24 * c) / 6;
  }
  return 0;
}

int64_t CubicBSpline(int64_t x) {
  if (x < kFixedOne) return Mul(Mul(x, x), x) / 2 - Mul(x, x) + 43690;
  if (x < 2 * kFixedOne) {
    const int64_t r = 2 * kFixedOne - x;
    return Mul(Mul(Mul(r, r), r), 10922);
  }
  return 0;
}

// Rounds n / d to the nearest integer (halves upwards) for any signs, d != 0.
int64_t RoundedDiv(int64_t n, int64_t d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const int64_t t = 2 * n + d;
  const int64_t q = t / (2 * d);
  return (t % (2 * d) != 0 && t < 0) ? q - 1 : q;
}

}  // namespace

Fixed EvaluateImageKernel(const ImageKernelChoice& choice, Fixed x) {
  const int64_t ax = std::abs(int64_t{x});
  switch (choice.kernel) {
    case kKernelBox: return x >= -0x7FFF && x <= 0x8000 ? kFixedOne : 0;
    case kKernelTent: return ax < kFixedOne ? static_cast<Fixed>(kFixedOne - ax) : 0;
    case kKernelKeysCubic: return static_cast<Fixed>(Keys(ax, choice.keys_a));
    case kKernelMitchellNetravali: return static_cast<Fixed>(MitchellNetravali(ax));
    case kKernelCubicBSpline: return static_cast<Fixed>(CubicBSpline(ax));
    case kKernelWindowedSinc3:
      if (ax >= 3 * kFixedOne) return 0;
      return static_cast<Fixed>(Mul(Mul(SincPi(x), SincPi(x / 3)), 65733));
    case kKernelWindowedSinc4:
      if (ax >= 4 * kFixedOne) return 0;
      return FixedMul(SincPi(x), SincPi(x / 4));
    default: return 0;
  }
}

int32_t KernelPhaseCount(Fixed v) {
  if (v >= kFixedOne) return 32;
  const int32_t p = std::max<int32_t>(2, static_cast<int32_t>((int64_t{v} * 32 + 0x8000) >> 16));
  return p + (p & 1);
}

KernelWeightTable BuildKernelWeights(const ImageKernelChoice& choice) {
  KernelWeightTable table;
  table.taps = std::clamp(choice.tap_count, 1, 66);
  table.phases = KernelPhaseCount(choice.kernel_scale);
  table.first_tap = choice.first_tap;
  const int64_t v = std::clamp<Fixed>(choice.kernel_scale, 1, kFixedOne);
  const int32_t half = table.phases / 2;
  table.weights.resize(static_cast<size_t>((table.phases + 1) * table.taps));
  std::vector<int64_t> row(static_cast<size_t>(table.taps));
  for (int32_t f = -half; f <= half; ++f) {
    int64_t sum = 0;
    const int32_t first = table.WindowStart(f);
    for (int32_t i = 0; i < table.taps; ++i) {
      const int64_t j = first + i;
      const int64_t x = Mul((j << 16) + (int64_t{f} << 16) / table.phases, v);
      const int64_t w = Mul(EvaluateImageKernel(choice, static_cast<Fixed>(x)), v);
      row[static_cast<size_t>(i)] = w;
      sum += w;
    }
    int16_t* out = table.weights.data() + static_cast<size_t>((half + f) * table.taps);
    if (sum == 0) {
      // A window that misses the kernel entirely (a one-tap box at a half-pixel tie) would
      // draw black: the tap nearest the sample position takes the whole weight instead.
      const int32_t nearest =
          std::clamp(static_cast<int32_t>(RoundedDiv(-f, table.phases)) - first, 0,
                     table.taps - 1);
      for (int32_t i = 0; i < table.taps; ++i) out[i] = i == nearest ? 2048 : 0;
      continue;
    }
    // Rounded one by one, then the rounding left over goes to the largest weight, so that
    // every row sums to exactly 2048 and flat areas stay exactly flat.
    int64_t total = 0;
    int32_t largest = 0;
    for (int32_t i = 0; i < table.taps; ++i) {
      const int64_t scaled = std::clamp<int64_t>(
          RoundedDiv(row[static_cast<size_t>(i)] * 2048, sum), -16384, 16384);
      out[i] = static_cast<int16_t>(scaled);
      total += scaled;
      if (std::abs(scaled) > std::abs(int64_t{out[largest]})) largest = i;
    }
    out[largest] = static_cast<int16_t>(std::clamp<int64_t>(out[largest] + 2048 - total,
                                                            -32768, 32767));
  }
  return table;
}

}  // namespace scryva
