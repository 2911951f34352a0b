#pragma once
// The layout's sums are taken in 64 bits; a result that must become a 16.16 value again stops
// at the edge of the range instead of wrapping to the other side.

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

constexpr Fixed ClampToFixed(int64_t value) {
  return static_cast<Fixed>(value < kFixedMin ? kFixedMin : (value > kFixedMax ? kFixedMax : value));
}

}  // namespace scryva
