#pragma once
// The transcendental operators of calculator functions, in 16.16.
//
// Each is computed in 64-bit (and 128-bit) fixed point well beyond 16 fraction bits and
// rounded once to the nearest 16.16 value, so results are within one unit of the exact
// value of the 16.16 argument.

#include "runtime/fixed.h"

namespace scryva {

// Base-2 logarithm of x > 0 with 32 fraction bits (exact digits, truncated).
int64_t Log2Q32(Fixed x);
// Natural and common logarithms of x > 0.
Fixed FixedLn(Fixed x);
Fixed FixedLog10(Fixed x);
// The rounded square root of x >= 0: isqrt(x x 2^16), the last bit by the remainder, so
// that 0 gives 0 and perfect squares are exact.
Fixed FixedSquareRoot(Fixed x);
// Sine and cosine of an angle in degrees. The angle is reduced modulo 360 exactly, so large
// angles lose nothing.
Fixed SinDegrees(Fixed degrees);
Fixed CosDegrees(Fixed degrees);
// The angle of the vector (x, y) from the positive x axis in degrees, 0 <= angle < 360.
// (0, 0) has no angle: callers reject it.
Fixed AtanDegrees(Fixed y, Fixed x);

}  // namespace scryva
