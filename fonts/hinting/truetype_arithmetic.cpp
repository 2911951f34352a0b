#include "fonts/hinting/truetype_arithmetic.h"

#include <algorithm>
#include <cmath>

namespace scryva {

namespace {

// The integer square root of v, rounded down.
uint64_t SquareRootFloor(uint64_t v) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
  // The double estimate may be one off either way; settle it exactly.
  while (r > 0 && (r > 0xFFFFFFFFu || r * r > v)) --r;
  while (r + 1 <= 0xFFFFFFFFu && (r + 1) * (r + 1) <= v) ++r;
  return r;
}

}  // namespace

int32_t Mul2Dot14(int32_t a, int32_t b) { return SaturateInt32((int64_t{a} * b + 0x2000) >> 14); }

int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  const int64_t product = int64_t{a} * b;
  if (c == 0) return product == 0 ? 0 : product < 0 ? INT32_MIN : INT32_MAX;
  const bool negative = (product < 0) != (c < 0);
  const uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
  const uint64_t divisor = c < 0 ? uint64_t(-int64_t{c}) : uint64_t(c);
  const uint64_t q = (magnitude + divisor / 2) / divisor;
  return SaturateInt32(negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q));
}

int32_t Mul2Dot30(int32_t a, int32_t b) {
  if (a == 0 || b == 0) return 0;
  const int64_t product = int64_t{a} * b;
  const int64_t half = int64_t{1} << 29;
  return SaturateInt32(product >= 0 ? (product + half) >> 30 : -((-product + half) >> 30));
}

int32_t Sqrt2Dot30(int32_t x) {
  if (x < 0) return INT32_MIN;
  // sqrt(x / 2^30) * 2^30 = sqrt(x * 2^30), rounded to nearest.
  const uint64_t v = uint64_t(x) << 30;
  const uint64_t r = SquareRootFloor(v);
  // Round up when v is nearer (r + 1)^2 than r^2: v > r^2 + r.
  return static_cast<int32_t>(v > r * r + r ? r + 1 : r);
}

int32_t Log2Exact(uint32_t x) {
  if (x == 0 || (x & (x - 1)) != 0) return -1;
  int32_t n = 0;
  while (x > 1) x >>= 1, ++n;
  return n;
}

Vector2Dot14 NormaliseVector(int64_t dx, int64_t dy) {
  if (dx == 0 && dy == 0) return {};
  // Bring the larger magnitude into 2^29..2^30 so the square root keeps 30 bits.
  uint64_t ax = dx < 0 ? uint64_t(-dx) : uint64_t(dx);
  uint64_t ay = dy < 0 ? uint64_t(-dy) : uint64_t(dy);
  while (std::max(ax, ay) >= (uint64_t{1} << 30)) ax >>= 1, ay >>= 1;
  while (std::max(ax, ay) < (uint64_t{1} << 29)) ax <<= 1, ay <<= 1;
  const uint64_t length = SquareRootFloor(ax * ax + ay * ay);
  const auto component = [&](uint64_t a, bool negative) {
    const int32_t c = static_cast<int32_t>((a * 0x4000 + length / 2) / length);
    return negative ? -c : c;
  };
  return {component(ax, dx < 0), component(ay, dy < 0)};
}

}  // namespace scryva
