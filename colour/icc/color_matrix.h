#pragma once
// 3x4 colour matrices in 16.16: colorant matrices, LUT matrices, white-point adaptation.

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

// Three rows of three coefficients and an offset: row r maps (x, y, z) to
// m[r][0] x + m[r][1] y + m[r][2] z + m[r][3].
struct ColorMatrix {
  Fixed m[3][4] = {};

  static ColorMatrix Identity();
  static ColorMatrix Diagonal(Fixed a, Fixed b, Fixed c);
  bool IsIdentity() const;

  // Rewrites (x, y, z) in place. The sums wrap (they are computed in 64 bits and narrowed),
  // never saturate: stages clamp afterwards where it matters.
  void Apply(Fixed& x, Fixed& y, Fixed& z) const {
    Fixed out[3];
    for (int r = 0; r < 3; ++r) {
      const int64_t sum = int64_t{FixedMul(m[r][0], x)} + FixedMul(m[r][1], y) +
                          FixedMul(m[r][2], z) + m[r][3];
      out[r] = static_cast<Fixed>(static_cast<uint32_t>(sum));
    }
    x = out[0];
    y = out[1];
    z = out[2];
  }
  // This becomes this x b: b applied first, then this. Products and sums are checked; false
  // when any overflowed, in which case this still receives the (meaningless) product, so a
  // caller that must keep the old value multiplies a copy.
  bool Multiply(const ColorMatrix& b);
  // The determinant of the 3x3 part (FixedMul products, wrapping sums).
  Fixed Determinant() const;
  // Inverts in place, offsets included; false (and unchanged) when the determinant is 0 or so
  // small that a coefficient of the inverse would not fit.
  bool Invert();

  friend bool operator==(const ColorMatrix&, const ColorMatrix&) = default;
};

// Rescales the rows of a colorant matrix so that each sums (with its offset) exactly to the
// white's component, when every row needs a factor within `tolerance` of 1.0; true when it
// did. Rows that sum to 0.1 or less are left alone.
bool NormalizeColorantMatrix(ColorMatrix& matrix, Fixed white_x, Fixed white_y, Fixed white_z,
                             Fixed tolerance);

// The Bradford cone matrix, rows (0.895096, 0.266388, -0.161392), (-0.750198, 1.713486,
// 0.036697), (0.038895, -0.068497, 1.029587).
ColorMatrix BradfordConeMatrix();

// The matrix that takes an XYZ colour relative to the source white to one relative to the
// destination white. False when either white has a cone response <= 0 or a step overflows.
bool BradfordAdaptation(ColorMatrix& out, const Fixed source_white[3],
                        const Fixed destination_white[3]);

}  // namespace scryva
