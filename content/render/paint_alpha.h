#pragma once
// Constant alphas of fills and strokes.

#include <algorithm>
#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

// A ca or CA value within [0, 1.0]: values outside would otherwise wrap when taken as a byte
// (1.5 painting at half strength).
constexpr Fixed ClampAlpha(Fixed v) { return std::clamp<Fixed>(v, 0, kFixedOne); }

// The byte a constant alpha paints with: 1.0 is 255 (opaque), 0.5 is 127, 0 is 0; values
// outside [0, 1.0] are clamped first.
constexpr uint8_t AlphaByte(Fixed v) {
  const Fixed c = ClampAlpha(v);
  return static_cast<uint8_t>((c - (c > 0x7FFF ? 1 : 0)) >> 8);
}

}  // namespace scryva
