#pragma once
// 16.16 fixed-point numbers: the number type of every coordinate, matrix entry, width, angle
// and colour component the engine computes, and the arithmetic on it.
//
// Two families of behaviour coexist on purpose. FixedMul, and everything written with it,
// wraps silently: it is one multiply and a shift in every inner loop. The add, subtract and
// divide helpers saturate, symmetrically, to kFixedMax and kFixedMin, so that a saturated value
// can always be negated; 0x80000000 comes only from the integer-range helpers that say so.
// Callers that must not overflow test first (FixedDivOverflows, the flag of FixedMulChecked)
// and fall back. Nothing here allocates, throws or keeps state.

#include <cstdint>
#include <span>

namespace scryva {

// 16 integer bits and 16 fraction bits: -32768.0 to 32767.99998.
using Fixed = int32_t;

inline constexpr Fixed kFixedOne = 0x10000;
inline constexpr Fixed kFixedHalf = 0x8000;
inline constexpr Fixed kFixedMax = 0x7FFFFFFF;
// The lower saturation value: -kFixedMax, so that negating a clamped value stays in range.
inline constexpr Fixed kFixedMin = -0x7FFFFFFF;
inline constexpr Fixed kFixedPi = 205887;       // 0x3243F
inline constexpr Fixed kFixedOneThird = 21845;  // 0x5555: a third, as a FixedMul multiplier

// Bits 16 to 47 of the 64-bit product: rounded toward minus infinity, never saturates.
constexpr Fixed FixedMul(Fixed a, Fixed b) {
  return static_cast<Fixed>((static_cast<int64_t>(a) * b) >> 16);
}

// a / b truncated toward zero. Saturates to kFixedMax / kFixedMin when the quotient does not
// fit; a = 0 gives 0 (even for b = 0), b = 0 otherwise gives kFixedMax whatever the sign of a.
// 0x80000000 counts as -0x7FFFFFFF.
Fixed FixedDiv(Fixed a, Fixed b);
// FixedDiv of operands held in 64 bits (16.16 values beyond the 32-bit range, such as a
// pixel count << 16): (a << 16) / b truncated toward zero, saturating to kFixedMax /
// kFixedMin like FixedDiv; a = 0 gives 0, b = 0 otherwise kFixedMax.
Fixed FixedDiv64(int64_t a, int64_t b);
// Whether FixedDiv(a, b) saturates, decided from the operands' bit lengths alone.
bool FixedDivOverflows(Fixed a, Fixed b);
// a x b on the magnitudes with the fraction truncated toward zero. On overflow sets `overflow`
// (never clears it) and returns kFixedMax or kFixedMin by the sign.
Fixed FixedMulChecked(Fixed a, Fixed b, bool& overflow);
// a d - c b with checked products (the difference wraps); kFixedMax when a product overflowed.
Fixed FixedDeterminant(Fixed a, Fixed b, Fixed c, Fixed d);
// Index of the most significant set bit; 0 for 0 and for 1.
int HighestBitIndex(uint32_t u);
// Negation that maps 0x80000000 to kFixedMax instead of back onto itself.
constexpr Fixed FixedNegate(Fixed a) { return a == INT32_MIN ? kFixedMax : -a; }
// The magnitude, with 0x80000000 counting as kFixedMax (the divide and checked multiply rule).
constexpr Fixed FixedAbs(Fixed a) { return a < 0 ? FixedNegate(a) : a; }
// A 16.16 value as a double, exactly.
constexpr double FixedToDouble(Fixed v) { return static_cast<double>(v) / kFixedOne; }
// The magnitude of a 64-bit intermediate (sums and products of 16.16 values), never INT64_MIN.
constexpr int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// a + b wrapping; sets `overflow` (never clears it) when the operands share a sign that the
// wrapped sum does not have.
Fixed FixedAddChecked(Fixed a, Fixed b, bool& overflow);
// a + b; on overflow kFixedMin when a is negative, else kFixedMax.
Fixed FixedAddSaturated(Fixed a, Fixed b);
// a - b; on overflow kFixedMin when a is negative, else kFixedMax.
Fixed FixedSubSaturated(Fixed a, Fixed b);
// v clamped to the full 32-bit range, 0x80000000 included.
constexpr int32_t SaturateInt32(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}
// v clamped symmetrically to kFixedMin..kFixedMax.
constexpr Fixed SaturateToFixed(int64_t v) {
  return static_cast<Fixed>(v < kFixedMin ? kFixedMin : v > kFixedMax ? kFixedMax : v);
}
// Signed 64-bit sum clamped to INT64_MIN..INT64_MAX.
int64_t AddInt64Saturated(int64_t a, int64_t b);

// n << 16 for -0x7FFF <= n <= 0x7FFF; otherwise kFixedMin (n negative, -0x8000 included) or
// kFixedMax. Integer operands of content operators go through this.
Fixed IntToFixedSaturated(int32_t n);
// The value-accessor rule for integers: n << 16, with n < -0x8000 giving 0x80000000 and
// n > 0x7FFF giving 0x7FFF0000 (the integer 32767, not kFixedMax).
Fixed IntegerToFixedClamped(int32_t n);
// FixedMul(value, factor x 65536 truncated toward zero); a factor whose scaled value leaves the
// 32-bit range is clamped to it first, and NaN counts as 0.
Fixed ScaleByFloat(Fixed value, float factor);

constexpr int64_t IntToInt64Checked(int32_t n) { return n; }
constexpr bool IsBelowInt64(int32_t n, int64_t v) { return n < v; }
constexpr bool IsAboveInt64(int32_t n, int64_t v) { return n > v; }
// a x c / e as a x (c / e) + a x (c mod e) / e, so that the full product is never needed. The
// two products are exact and the final sum wraps to 64 bits; e = 0 gives 0.
int64_t MulDiv64(int64_t a, int64_t c, int64_t e);

// Square root by the digit-by-digit method on 24 result bits. Bits below 1/256 are
// approximate (the trial value is truncated), so 0 gives 0xFF; a negative argument gives 0.
Fixed FixedSqrt(Fixed a);
// Length of (x, y); kFixedMax when it does not fit.
Fixed FixedHypot(Fixed x, Fixed y);
// x to the power y. A negative x uses only the integer part of y (rounded toward minus
// infinity); x = 0 gives 0; results past 2^15 give kFixedMax and below 2^-16 give 0.
Fixed FixedPow(Fixed x, Fixed y);
// The normalised sinc of the resampling kernels: 1.0 when FixedMul(x, pi) is 0, otherwise
// sin(pi x) / (pi x), rounded to the nearest unit.
Fixed SincPi(Fixed x);

// Halves every value (truncating toward zero) while the reference is above 0x400000, then
// doubles them while it is below 0x200000; the reference scales with them. A reference of 0 or
// below changes nothing. Callers pass the largest magnitude of the values.
void RescaleToRange(std::span<Fixed> values, Fixed reference);
// The largest magnitude among the values (0x80000000 counting as kFixedMax); 0 when empty.
Fixed MaxAbsValue(std::span<const Fixed> values);
// The smallest of three values; on ties the later argument wins.
const int32_t* MinOf3(const int32_t* p, const int32_t* q, const int32_t* r);
constexpr int SignOf(int32_t n) { return (n > 0) - (n < 0); }
// ya + (x - xa) / (xb - xa) x (yb - ya); when xb - xa wraps to 0x80000000, the midpoint of ya
// and yb.
Fixed InterpolateLinear(Fixed xa, Fixed ya, Fixed xb, Fixed yb, Fixed x);

// Value converters of the image resampler, which recognises them by address to take its fast
// paths. StoreValue writes the value unchanged; RoundScaled2048 writes value x 2048.0 rounded
// half up to a whole unit.
void StoreValue(Fixed* out, Fixed value);
void RoundScaled2048(Fixed* out, Fixed value);

}  // namespace scryva
