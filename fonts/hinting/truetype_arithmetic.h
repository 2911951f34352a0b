#pragma once
// Fixed-point helpers of the TrueType bytecode machine: 2.14 vectors, 26.6 distances and
// 16.16 ratios. Every product is formed in 64 bits and every result saturates, so hostile
// operands can neither overflow nor divide by zero.

#include <cstdint>

#include "runtime/fixed.h"  // SaturateInt32: the machine's results saturate rather than wrap

namespace scryva {

// (a * b + 0x2000) >> 14: a distance times a 2.14 vector component.
int32_t Mul2Dot14(int32_t a, int32_t b);
// a * b / c rounded half away from zero, saturated; a divisor of 0 gives the saturated
// value with the sign of a * b (0 when that is 0).
int32_t MulDivRound(int32_t a, int32_t b, int32_t c);
// a * b >> 30, rounded, saturated.
int32_t Mul2Dot30(int32_t a, int32_t b);
// The square root of a 2.30 value in 2.30, rounded to nearest; a negative x gives INT32_MIN.
int32_t Sqrt2Dot30(int32_t x);
// The exponent when x is a power of two, else -1 (also for 0).
int32_t Log2Exact(uint32_t x);

// A 2.14 vector.
struct Vector2Dot14 {
  int32_t x = 0x4000;
  int32_t y = 0;
  bool operator==(const Vector2Dot14&) const = default;
};

// (dx, dy) as a 2.14 unit vector, each component rounded to nearest; (0, 0) gives (1.0, 0).
Vector2Dot14 NormaliseVector(int64_t dx, int64_t dy);

}  // namespace scryva
