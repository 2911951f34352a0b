#pragma once
// Scaling TrueType outlines: from font units to 26.6 pixels at the hinting size, and the size
// state that one hinting matrix gives.

#include <cstddef>
#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

enum ScalerKind : uint8_t {
  kScalerMultiply = 0,  // FixedMul(x, scale)
  kScalerShift = 1,     // (x * multiplier + divisor / 2) >> shift
  kScalerDivide = 2,    // (x * multiplier +- divisor / 2) / divisor, rounded away from zero
};

// A conversion from font units to 26.6 pixels, chosen so that the usual sizes scale with
// exact integer arithmetic.
struct Scaler {
  Fixed scale = 0;
  int32_t multiplier = 0;
  int32_t divisor = 1;
  int32_t shift = 0;
  ScalerKind kind = kScalerMultiply;
};

// The scaler for `ppem` pixels per em (16.16) and `units_per_em` (16.16).
Scaler MakeScaler(Fixed ppem, Fixed units_per_em);
int32_t ScaleValue(const Scaler& scaler, int32_t x);
void ScaleValues(const Scaler& scaler, const int32_t* source, int32_t* destination, size_t count);
// 26.6 pixels back to font units with six fraction bits.
void UnscaleValues(const Scaler& scaler, int32_t* values, size_t count);
// The scaler applied to font units with six fraction bits.
void RescaleValues(const Scaler& scaler, const int32_t* source, int32_t* destination,
                   size_t count);

// Everything one hinting matrix decides.
struct TrueTypeSize {
  FixedMatrix hinting_matrix;
  FixedMatrix size_matrix;
  bool upright = false;
  Fixed x_ppem = 0, y_ppem = 0;  // rounded to whole pixels when the font asks for it
  Fixed x_ppem_exact = 0, y_ppem_exact = 0;
  Scaler x_scaler, y_scaler, larger_scaler;
  Fixed x_ratio = kFixedOne, y_ratio = kFixedOne;
  bool square_pixels = true;
  int32_t integer_ppem = 0;
  // The size matrix is not a diagonal of non-negative entries: the loaded points go through
  // it divided by the ppem values.
  bool transform_after = false;
};

// The size state for hinting matrix `h`.
TrueTypeSize MakeTrueTypeSize(const FixedMatrix& h, uint16_t units_per_em, bool force_integer_ppem);

// a + b, held within 32 bits: nested components may scale and move points far.
constexpr int32_t SaturatingAdd(int64_t a, int64_t b) {
  const int64_t sum = a + b;
  return static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
}

// x' = a x + c y, y' = b x + d y of the linear part, with FixedMul.
inline void TransformPoint(const FixedMatrix& m, int32_t& x, int32_t& y) {
  const int32_t nx = SaturatingAdd(FixedMul(m.a, x), FixedMul(m.c, y));
  const int32_t ny = SaturatingAdd(FixedMul(m.b, x), FixedMul(m.d, y));
  x = nx;
  y = ny;
}

// Rounds a 26.6 value to the pixel.
constexpr int32_t RoundToPixel(int32_t v) { return static_cast<int32_t>((int64_t{v} + 32) & ~int64_t{63}); }

}  // namespace scryva
