#include "runtime/wide_fixed.h"

#include "runtime/wrapping_int.h"

namespace scryva {

namespace {

__extension__ using Int128 = __int128;

// A value in units of 1/65536, split into whole units and a normalised fraction.
WideFixed FromUnits(Int128 units, int64_t whole) {
  return {WrapAdd64(whole, static_cast<int64_t>(units >> 16)),
          static_cast<int32_t>(units & 0xFFFF)};
}

WideFixed Normalized(WideFixed value) {
  WideFixedNormalize(value);
  return value;
}

}  // namespace

void WideFixedNormalize(WideFixed& value) {
  if (value.fraction >= 0 && value.fraction <= 0xFFFF) return;
  value.whole = WrapAdd64(value.whole, value.fraction >> 16);
  value.fraction &= 0xFFFF;
}

WideFixed WideFixedFromFixed(Fixed v) { return {v >> 16, v & 0xFFFF}; }

void WideFixedAdd(WideFixed& a, const WideFixed& b) {
  // The fractions are summed in 64 bits: two arbitrary fraction words must not wrap.
  a = FromUnits(int64_t{a.fraction} + b.fraction, WrapAdd64(a.whole, b.whole));
}

bool WideFixedLessEqual(const WideFixed& a, const WideFixed& b) {
  if (a.whole == b.whole) return a.fraction <= b.fraction;
  return a.whole < b.whole;
}

int64_t WideFixedRound(const WideFixed& a) {
  const WideFixed n = Normalized(a);
  return n.fraction >= 0x8001 ? WrapAdd64(n.whole, 1) : n.whole;
}

int64_t WideFixedCeil(const WideFixed& a) {
  const WideFixed n = Normalized(a);
  return n.fraction > 0 ? WrapAdd64(n.whole, 1) : n.whole;
}

void WideFixedMul(WideFixed& a, const WideFixed& b) {
  // (I1 + F1 / 2^16)(I2 + F2 / 2^16) = I1 I2 + (I1 F2 + I2 F1 + F1 F2 / 2^16) / 2^16. The
  // cross terms need up to 95 bits when an integer part passes 2^15 and are kept exact; only
  // the integer product wraps.
  const Int128 cross = Int128{a.whole} * b.fraction + Int128{b.whole} * a.fraction +
                       ((int64_t{a.fraction} * b.fraction) >> 16);
  a = FromUnits(cross, WrapMul64(a.whole, b.whole));
}

void WideFixedMulFixed(WideFixed& a, Fixed v) { WideFixedMul(a, WideFixedFromFixed(v)); }

WideFixed WideFixedProduct(const WideFixed& a, const WideFixed& b) {
  WideFixed out = a;
  WideFixedMul(out, b);
  return out;
}

}  // namespace scryva
