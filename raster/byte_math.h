#pragma once
// The byte arithmetic of compositing: products of bytes divided by 255 with rounding, unions
// and interpolations. Every value is a byte held in an int; intermediates stay far inside 32
// bits, so invalid input (a colour above its alpha) only wraps bytes, never overflows.

#include <cstdint>

namespace scryva {

// t / 255 rounded to nearest for 0 <= t <= 65,025; for other t it stays defined (arithmetic
// shifts) and callers keep only the low byte.
constexpr int32_t Div255(int32_t t) {
  const int32_t u = t + 128;
  return (u + (u >> 8)) >> 8;
}

// The low 8 bits: where the arithmetic keeps a byte.
constexpr int32_t LowByte(int32_t v) { return v & 0xFF; }

// 255 - (255 - x)(255 - y) / 255: two coverages or alphas united.
constexpr int32_t Union255(int32_t x, int32_t y) { return 255 - Div255((255 - x) * (255 - y)); }

// x moved towards y by m / 255.
constexpr int32_t Lerp255(int32_t x, int32_t y, int32_t m) {
  return Div255(x * 255 + (y - x) * m);
}

}  // namespace scryva
