#include "runtime/fixed.h"

#include <bit>
#include <cmath>
#include <numbers>

#include "runtime/wrapping_int.h"

namespace scryva {

namespace {

// The divide and checked-multiply magnitude: 0x80000000 counts as 0x7FFFFFFF.
uint32_t SaturatedMagnitude(Fixed a) { return static_cast<uint32_t>(FixedAbs(a)); }

Fixed ApplySign(uint32_t magnitude, bool negative) {
  // magnitude <= 0x7FFFFFFF here, so the negation cannot overflow.
  const auto value = static_cast<Fixed>(magnitude);
  return negative ? -value : value;
}

// log2 on [1.0, 2.0) in Horner form on t = x - 1.0, then 2^g on [0, 1.0), both as 16.16
// polynomials: seven log2 coefficients first, then five exp2 coefficients.
constexpr int32_t kPowCoefficients[12] = {-1693, 7982,  -18212, 29985, -47064, 94538,
                                          0,     888,   3409,   15819, 45418,  65536};

}  // namespace

Fixed FixedDiv(Fixed a, Fixed b) {
  const uint32_t dividend = SaturatedMagnitude(a);
  if (dividend == 0) return 0;
  const uint32_t divisor = SaturatedMagnitude(b);
  if (divisor == 0) return kFixedMax;
  const bool negative = (a < 0) != (b < 0);
  // The exact truncated quotient; it saturates exactly when FixedDivOverflows says so.
  const uint64_t quotient = (static_cast<uint64_t>(dividend) << 16) / divisor;
  if (quotient > static_cast<uint64_t>(kFixedMax)) return negative ? kFixedMin : kFixedMax;
  return ApplySign(static_cast<uint32_t>(quotient), negative);
}

Fixed FixedDiv64(int64_t a, int64_t b) {
  if (a == 0) return 0;
  if (b == 0) return kFixedMax;
  __extension__ using Int128 = __int128;
  const Int128 quotient = (static_cast<Int128>(a) * 65536) / b;
  if (quotient > kFixedMax) return kFixedMax;
  if (quotient < kFixedMin) return kFixedMin;
  return static_cast<Fixed>(quotient);
}

bool FixedDivOverflows(Fixed a, Fixed b) {
  const uint32_t dividend = SaturatedMagnitude(a);
  if (dividend == 0) return false;
  const uint32_t divisor = SaturatedMagnitude(b);
  if (divisor == 0) return true;
  // The quotient's top bit lies at e - f + 16 or one below; bit 31 and above do not fit.
  const int e = HighestBitIndex(dividend);
  const int f = HighestBitIndex(divisor);
  if (e - f + 16 <= 30) return false;
  // e - f = 15 means divisor < 2^16, so the shift stays within 32 bits.
  return !(e - f == 15 && dividend < (divisor << 15));
}

Fixed FixedMulChecked(Fixed a, Fixed b, bool& overflow) {
  const bool negative = (a < 0) != (b < 0);
  const uint64_t product =
      (static_cast<uint64_t>(SaturatedMagnitude(a)) * SaturatedMagnitude(b)) >> 16;
  if (product > static_cast<uint64_t>(kFixedMax)) {
    overflow = true;
    return negative ? kFixedMin : kFixedMax;
  }
  return ApplySign(static_cast<uint32_t>(product), negative);
}

Fixed FixedDeterminant(Fixed a, Fixed b, Fixed c, Fixed d) {
  bool overflow = false;
  const Fixed ad = FixedMulChecked(a, d, overflow);
  const Fixed cb = FixedMulChecked(c, b, overflow);
  return overflow ? kFixedMax : WrapSub32(ad, cb);
}

int HighestBitIndex(uint32_t u) { return u <= 1 ? 0 : std::bit_width(u) - 1; }

Fixed FixedAddChecked(Fixed a, Fixed b, bool& overflow) {
  const Fixed sum = WrapAdd32(a, b);
  // Overflow exactly when both operands' sign bits differ from the sum's; this also catches
  // 0x80000000 + 0x80000000, which wraps to 0.
  if (((a ^ sum) & (b ^ sum)) < 0) overflow = true;
  return sum;
}

Fixed FixedAddSaturated(Fixed a, Fixed b) {
  const Fixed sum = WrapAdd32(a, b);
  if (((a ^ sum) & (b ^ sum)) < 0) return a < 0 ? kFixedMin : kFixedMax;
  return sum;
}

Fixed FixedSubSaturated(Fixed a, Fixed b) {
  const Fixed difference = WrapSub32(a, b);
  if (((a ^ b) & (a ^ difference)) < 0) return a < 0 ? kFixedMin : kFixedMax;
  return difference;
}

int64_t AddInt64Saturated(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b < 0 ? INT64_MIN : INT64_MAX;
  return sum;
}

Fixed IntToFixedSaturated(int32_t n) {
  if (n < -0x7FFF) return kFixedMin;
  if (n > 0x7FFF) return kFixedMax;
  return n * kFixedOne;
}

Fixed IntegerToFixedClamped(int32_t n) {
  if (n < -0x8000) return INT32_MIN;
  if (n > 0x7FFF) return 0x7FFF0000;
  return n * kFixedOne;  // -0x8000 gives exactly 0x80000000
}

Fixed ScaleByFloat(Fixed value, float factor) {
  const double scaled = static_cast<double>(factor) * 65536.0;
  int32_t multiplier = 0;
  if (std::isnan(scaled)) {
    multiplier = 0;
  } else if (scaled >= 2147483647.0) {
    multiplier = INT32_MAX;
  } else if (scaled <= -2147483648.0) {
    multiplier = INT32_MIN;
  } else {
    multiplier = static_cast<int32_t>(scaled);  // truncates toward zero
  }
  return FixedMul(value, multiplier);
}

int64_t MulDiv64(int64_t a, int64_t c, int64_t e) {
  if (e == 0) return 0;
  __extension__ using Int128 = __int128;
  // c / -1 overflows for INT64_MIN; the quotient wraps like every other sum here.
  const int64_t quotient = e == -1 ? WrapSub64(0, c) : c / e;
  const int64_t remainder = e == -1 ? 0 : c % e;
  const int64_t whole = WrapMul64(a, quotient);
  const auto part = static_cast<int64_t>(static_cast<Int128>(a) * remainder / e);
  return WrapAdd64(whole, part);
}

Fixed FixedSqrt(Fixed a) {
  if (a < 0) return 0;
  // r is what remains of a once the square of the partial root is taken away. The trial for
  // result bit b is (root + 2^b)^2 - root^2 in 16.16, that is 2^(2b - 16) + root x 2^(b - 15);
  // below b = 16 both terms are truncated, which is what makes the lowest bits approximate.
  int64_t remainder = a;
  uint32_t root = 0;
  for (int bit = 23; bit >= 0; --bit) {
    int64_t trial = 2 * bit >= 16 ? int64_t{1} << (2 * bit - 16) : 0;
    trial += bit >= 16 ? static_cast<int64_t>(root) << (bit - 15) : root >> (15 - bit);
    if (remainder >= trial) {
      root |= 1u << bit;
      remainder -= trial;
    }
  }
  return static_cast<Fixed>(root);
}

Fixed FixedHypot(Fixed x, Fixed y) {
  if (x == 0 && y == 0) return 0;
  Fixed ax = FixedAbs(x);
  Fixed ay = FixedAbs(y);
  // Bring the larger magnitude into (0.5, 128.0) so that the sum of squares fits and keeps
  // its precision; the shifts are undone on the root.
  Fixed larger = ax >= ay ? ax : ay;
  int down = 0;
  int up = 0;
  while (larger >= 0x800000) {
    ax >>= 1;
    ay >>= 1;
    larger >>= 1;
    ++down;
  }
  if (down == 0) {
    while (larger > 0 && larger <= 0x8000) {
      ax <<= 1;
      ay <<= 1;
      larger <<= 1;
      ++up;
    }
  }
  const auto root = static_cast<uint32_t>(FixedSqrt(FixedMul(ay, ay) + FixedMul(ax, ax)));
  const uint32_t length = (root >> up) << down;  // root < 2^24 and down <= 8: no bits lost
  return length > static_cast<uint32_t>(kFixedMax) ? kFixedMax : static_cast<Fixed>(length);
}

Fixed FixedPow(Fixed x, Fixed y) {
  if (x == 0) return 0;
  if (x < 0) {
    // Only whole exponents make sense for a negative base.
    const int32_t n = y >> 16;
    const uint32_t count = Magnitude32(n);
    Fixed power = kFixedOne;
    for (uint32_t i = 0; i < count && power != 0; ++i) power = FixedMul(power, x);
    return n >= 0 ? power : FixedDiv(kFixedOne, power);
  }
  int32_t exponent = 0;
  while (x >= 2 * kFixedOne) {
    x >>= 1;
    ++exponent;
  }
  while (x < kFixedOne) {
    x <<= 1;
    --exponent;
  }
  const Fixed t = x - kFixedOne;
  Fixed log2 = 0;
  for (int i = 0; i < 7; ++i) log2 = WrapAdd32(FixedMul(log2, t), kPowCoefficients[i]);
  const Fixed z = FixedMul(y, log2 + exponent * kFixedOne);
  const int32_t whole = z >> 16;
  if (whole < -16) return 0;
  if (whole >= 15) return kFixedMax;
  const Fixed fraction = z - whole * kFixedOne;
  Fixed power = 0;
  for (int i = 7; i < 12; ++i) power = WrapAdd32(FixedMul(power, fraction), kPowCoefficients[i]);
  // power < 2.0 and whole <= 14, so the left shift stays below 2^31.
  return whole >= 0 ? power << whole : power >> -whole;
}

Fixed SincPi(Fixed x) {
  if (FixedMul(x, kFixedPi) == 0) return kFixedOne;
  const double angle = std::numbers::pi * (static_cast<double>(x) / 65536.0);
  return static_cast<Fixed>(std::lround(std::sin(angle) / angle * 65536.0));
}

void RescaleToRange(std::span<Fixed> values, Fixed reference) {
  if (reference <= 0) return;
  while (reference > 0x400000) {
    for (Fixed& value : values) value /= 2;
    reference /= 2;
  }
  while (reference < 0x200000) {
    // Values larger than the reference would be a caller's mistake; they wrap rather than
    // overflow.
    for (Fixed& value : values) value = WrapMul32(value, 2);
    reference *= 2;
  }
}

Fixed MaxAbsValue(std::span<const Fixed> values) {
  Fixed largest = 0;
  for (Fixed value : values) {
    const Fixed magnitude = FixedAbs(value);
    if (magnitude > largest) largest = magnitude;
  }
  return largest;
}

const int32_t* MinOf3(const int32_t* p, const int32_t* q, const int32_t* r) {
  const int32_t* smallest = p;
  if (*q <= *smallest) smallest = q;
  if (*r <= *smallest) smallest = r;
  return smallest;
}

Fixed InterpolateLinear(Fixed xa, Fixed ya, Fixed xb, Fixed yb, Fixed x) {
  const Fixed span = WrapSub32(xb, xa);
  if (span == INT32_MIN) return FixedMul(WrapAdd32(ya, yb), kFixedHalf);
  const Fixed ratio = FixedDiv(WrapSub32(x, xa), span);
  return WrapAdd32(ya, FixedMul(ratio, WrapSub32(yb, ya)));
}

void StoreValue(Fixed* out, Fixed value) { *out = value; }

void RoundScaled2048(Fixed* out, Fixed value) {
  const Fixed scaled = FixedMul(value, 2048 * kFixedOne);
  *out = static_cast<Fixed>(static_cast<uint32_t>(WrapAdd32(scaled, kFixedHalf)) & 0xFFFF0000u);
}

}  // namespace scryva
