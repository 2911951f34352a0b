#pragma once
// Wide fixed-point numbers: a 64-bit integer part and a 16-bit fraction, for positions and
// zoom products in the viewer's 64-bit document space.
//
// A normalised value has its fraction word in 0..0xFFFF and equals whole + fraction / 65536.
// Between operations the fraction word may hold any 32-bit value, negative ones included;
// every operation accepts such values. Integer parts wrap modulo 2^64.

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

struct WideFixed {
  int64_t whole = 0;
  int32_t fraction = 0;

  friend constexpr bool operator==(const WideFixed&, const WideFixed&) = default;
};

// Moves the whole units of the fraction word into the integer part (the fraction's arithmetic
// high half, with carry), keeping its low 16 bits; a normalised value stays unchanged.
void WideFixedNormalize(WideFixed& value);
// A 16.16 value as a normalised wide value.
WideFixed WideFixedFromFixed(Fixed v);
// a += b, normalised.
void WideFixedAdd(WideFixed& a, const WideFixed& b);
// a <= b: the integer parts decide, equal ones compare the fractions. Both normalised.
bool WideFixedLessEqual(const WideFixed& a, const WideFixed& b);
// The nearest integer; exactly one half rounds down.
int64_t WideFixedRound(const WideFixed& a);
// The smallest integer not below the value.
int64_t WideFixedCeil(const WideFixed& a);
// a x b in place, normalised; the integer part keeps the low 64 bits of the product, the
// fraction is exact to the unit (the product of the fractions is floored).
void WideFixedMul(WideFixed& a, const WideFixed& b);
// a x v for a 16.16 value v.
void WideFixedMulFixed(WideFixed& a, Fixed v);
WideFixed WideFixedProduct(const WideFixed& a, const WideFixed& b);

}  // namespace scryva
