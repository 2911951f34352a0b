#pragma once
// Two's-complement arithmetic that wraps by definition instead of by accident.
//
// Much of the engine's geometry is defined to wrap silently on overflow (a transformed point
// far outside the page, a kernel sum past the 32-bit range). Signed overflow is undefined in
// C++, so every such sum, difference, product and left shift goes through these helpers: they
// compute in the unsigned type of the same width and narrow back, which is exact modulo 2^N.

#include <cstdint>

namespace scryva {

constexpr int32_t WrapAdd32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t WrapSub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t WrapMul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

constexpr int32_t WrapNeg32(int32_t a) {
  return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// `shift` must lie in 0..31.
constexpr int32_t WrapShiftLeft32(int32_t a, int shift) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << shift);
}

constexpr int64_t WrapAdd64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

constexpr int64_t WrapSub64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

constexpr int64_t WrapMul64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// The magnitude of a 32-bit value; exact for every input, INT32_MIN included.
constexpr uint32_t Magnitude32(int32_t a) {
  return a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
}

}  // namespace scryva
