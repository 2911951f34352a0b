#include "content/functions/calculator_math.h"

#include <cmath>
#include <cstdint>

namespace scryva {
namespace {

__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

// Constants with 60 fraction bits unless named otherwise.
constexpr int64_t kOne60 = int64_t{1} << 60;
constexpr int64_t kPi60 = 3622009729038561421;
constexpr int64_t kHalfPi60 = 1811004864519280711;
constexpr int64_t kTwoPi60 = 7244019458077122842;
constexpr int64_t kSixthPi60 = 603668288173093570;
constexpr int64_t kSqrt3_60 = 1996918623117814388;
constexpr int64_t kLn2_60 = 799144290325165979;
constexpr int64_t kLog10Of2_60 = 347063955532709821;
// pi / 180 with 44 fraction bits: a 16.16 angle in degrees times this is radians in Q60.
constexpr int64_t kRadiansPerDegree44 = 307041569098;
// 180 / pi with 32 fraction bits.
constexpr int64_t kDegreesPerRadian32 = 246083499208;

constexpr int64_t kDegrees90 = int64_t{90} << 16;
constexpr int64_t kDegrees360 = int64_t{360} << 16;

int64_t Mul60(int64_t a, int64_t b) { return static_cast<int64_t>((static_cast<Int128>(a) * b) >> 60); }
int64_t Div60(int64_t a, int64_t b) { return static_cast<int64_t>((static_cast<Int128>(a) << 60) / b); }

// A Q(shift) value rounded to 16.16, halves up.
Fixed RoundToFixed(Int128 value, int shift) {
  const Int128 rounded = (value + (static_cast<Int128>(1) << (shift - 17))) >> (shift - 16);
  if (rounded > kFixedMax) return kFixedMax;
  if (rounded < kFixedMin) return kFixedMin;
  return static_cast<Fixed>(rounded);
}

// Taylor series on 0 <= x < pi / 2 (Q60); terms shrink below one unit long before the
// factorials could overflow.
int64_t SinQ60(int64_t x) {
  const int64_t x2 = Mul60(x, x);
  int64_t term = x;
  int64_t sum = x;
  for (int64_t k = 1; term != 0; ++k) {
    term = -Mul60(term, x2) / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

int64_t CosQ60(int64_t x) {
  const int64_t x2 = Mul60(x, x);
  int64_t term = kOne60;
  int64_t sum = kOne60;
  for (int64_t k = 1; term != 0; ++k) {
    term = -Mul60(term, x2) / ((2 * k - 1) * (2 * k));
    sum += term;
  }
  return sum;
}

// The sine of `degrees` + 90 x `quarter_turns`.
Fixed SineOfQuadrant(Fixed degrees, int quarter_turns) {
  int64_t reduced = int64_t{degrees} % kDegrees360;
  if (reduced < 0) reduced += kDegrees360;
  const int quadrant = static_cast<int>((reduced / kDegrees90 + quarter_turns) % 4);
  const int64_t x = (reduced % kDegrees90) * kRadiansPerDegree44;
  int64_t value = 0;
  switch (quadrant) {
    case 0: value = SinQ60(x); break;
    case 1: value = CosQ60(x); break;
    case 2: value = -SinQ60(x); break;
    default: value = -CosQ60(x); break;
  }
  return RoundToFixed(value, 60);
}

// atan(t) for 0 <= t <= 1 (Q60), in radians. Above tan(pi/12) the argument is moved by
// pi/6, which keeps the series argument within 0.268 and the series short.
int64_t AtanQ60(int64_t t) {
  int64_t offset = 0;
  constexpr int64_t kTanTwelfthPi60 = 308924386095879564;  // 2 - sqrt(3)
  if (t > kTanTwelfthPi60) {
    t = Div60(Mul60(t, kSqrt3_60) - kOne60, kSqrt3_60 + t);
    offset = kSixthPi60;
  }
  const int64_t t2 = Mul60(t, t);
  int64_t power = t;
  int64_t sum = t;
  for (int64_t k = 1; power != 0; ++k) {
    power = -Mul60(power, t2);
    sum += power / (2 * k + 1);
  }
  return offset + sum;
}

}  // namespace

int64_t Log2Q32(Fixed x) {
  const auto u = static_cast<uint32_t>(x);
  const int top = 31 - __builtin_clz(u);
  // The mantissa in [1, 2) with 62 fraction bits; each squaring yields the next bit.
  uint64_t mantissa = static_cast<uint64_t>(u) << (62 - top);
  int64_t fraction = 0;
  for (int bit = 31; bit >= 0; --bit) {
    mantissa = static_cast<uint64_t>((static_cast<UInt128>(mantissa) * mantissa) >> 62);
    if (mantissa >= (uint64_t{1} << 63)) {
      mantissa >>= 1;
      fraction |= int64_t{1} << bit;
    }
  }
  return (int64_t{top - 16} << 32) + fraction;
}

Fixed FixedLn(Fixed x) { return RoundToFixed(static_cast<Int128>(Log2Q32(x)) * kLn2_60, 92); }

Fixed FixedLog10(Fixed x) {
  return RoundToFixed(static_cast<Int128>(Log2Q32(x)) * kLog10Of2_60, 92);
}

Fixed FixedSquareRoot(Fixed x) {
  const uint64_t n = static_cast<uint64_t>(x) << 16;  // below 2^47
  // n is exact as a double, whose square root lies within one of floor(sqrt(n)); the
  // integer checks settle the floor exactly.
  uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  while (root * root > n) --root;
  while ((root + 1) * (root + 1) <= n) ++root;
  // n lies nearer (root + 1)^2 exactly when n - root^2 exceeds root.
  if (n - root * root > root) ++root;
  return static_cast<Fixed>(root);
}

Fixed SinDegrees(Fixed degrees) { return SineOfQuadrant(degrees, 0); }

Fixed CosDegrees(Fixed degrees) { return SineOfQuadrant(degrees, 1); }

Fixed AtanDegrees(Fixed y, Fixed x) {
  const int64_t ax = x < 0 ? -int64_t{x} : x;
  const int64_t ay = y < 0 ? -int64_t{y} : y;
  if (ax == 0 && ay == 0) return 0;
  // The angle within the first quadrant, from the smaller over the larger magnitude.
  const int64_t base = ay <= ax ? AtanQ60(Div60(ay, ax)) : kHalfPi60 - AtanQ60(Div60(ax, ay));
  int64_t angle = base;
  if (x < 0) angle = y < 0 ? kPi60 + base : kPi60 - base;
  else if (y < 0) angle = kTwoPi60 - base;
  Fixed degrees = RoundToFixed(static_cast<Int128>(angle) * kDegreesPerRadian32, 92);
  // A tiny negative angle rounds to a full turn, which is 0.
  if (degrees >= kDegrees360) degrees = 0;
  return degrees;
}

}  // namespace scryva
