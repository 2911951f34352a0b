#pragma once
// Small arithmetic steps the layout's parts share.

#include <algorithm>
#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

// A 16.16 coordinate of page or slot space as whole layout pixels: limited to 0x7FFE8000 and
// rounded to the nearest pixel (halves up).
constexpr int64_t RoundToLayoutPixels(int64_t v) {
  return (std::min<int64_t>(v, 0x7FFE8000) + 0x8000) >> 16;
}

// The low 32 bits of v << 16: the layout's coordinates taken into 16.16 where they are known to
// be small (a point within a visible page), by explicit narrowing.
constexpr Fixed LowWordFixed(int64_t v) {
  return static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint64_t>(v) << 16));
}

// The low 32 bits of a 64-bit layout value.
constexpr int32_t LowWord(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// a x b, saturating instead of wrapping.
inline Fixed FixedMulSaturated(Fixed a, Fixed b) {
  bool overflow = false;
  return FixedMulChecked(a, b, overflow);
}

// An angle reduced to 0 .. 359.
constexpr int32_t NormalizeDegrees(int64_t degrees) {
  return static_cast<int32_t>(((degrees % 360) + 360) % 360);
}

}  // namespace scryva
