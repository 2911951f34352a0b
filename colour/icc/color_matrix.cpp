#include "colour/icc/color_matrix.h"

#include "runtime/wrapping_int.h"

namespace scryva {
namespace {

// A sum of FixedMul products, exact in 64 bits and wrapped to 32.
Fixed WrappedSum(int64_t sum) { return static_cast<Fixed>(static_cast<uint32_t>(sum)); }

}  // namespace

ColorMatrix ColorMatrix::Identity() { return Diagonal(kFixedOne, kFixedOne, kFixedOne); }

ColorMatrix ColorMatrix::Diagonal(Fixed a, Fixed b, Fixed c) {
  ColorMatrix matrix;
  matrix.m[0][0] = a;
  matrix.m[1][1] = b;
  matrix.m[2][2] = c;
  return matrix;
}

bool ColorMatrix::IsIdentity() const { return *this == Identity(); }

bool ColorMatrix::Multiply(const ColorMatrix& b) {
  bool overflow = false;
  ColorMatrix product;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      Fixed sum = c == 3 ? m[r][3] : 0;
      for (int k = 0; k < 3; ++k) {
        sum = FixedAddChecked(sum, FixedMulChecked(m[r][k], b.m[k][c], overflow), overflow);
      }
      product.m[r][c] = sum;
    }
  }
  *this = product;
  return !overflow;
}

Fixed ColorMatrix::Determinant() const {
  const int64_t c0 = WrapSub32(FixedMul(m[1][1], m[2][2]), FixedMul(m[1][2], m[2][1]));
  const int64_t c1 = WrapSub32(FixedMul(m[1][2], m[2][0]), FixedMul(m[1][0], m[2][2]));
  const int64_t c2 = WrapSub32(FixedMul(m[1][0], m[2][1]), FixedMul(m[1][1], m[2][0]));
  return WrappedSum(int64_t{FixedMul(m[0][0], static_cast<Fixed>(c0))} +
                    FixedMul(m[0][1], static_cast<Fixed>(c1)) +
                    FixedMul(m[0][2], static_cast<Fixed>(c2)));
}

bool ColorMatrix::Invert() {
  // Cofactor of (r, c) from the 2x2 minor that leaves out row r and column c; the adjugate is
  // their transpose.
  auto cofactor = [this](int r, int c) {
    const int r0 = (r + 1) % 3, r1 = (r + 2) % 3, c0 = (c + 1) % 3, c1 = (c + 2) % 3;
    return WrapSub32(FixedMul(m[r0][c0], m[r1][c1]), FixedMul(m[r0][c1], m[r1][c0]));
  };
  Fixed adjugate[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) adjugate[c][r] = cofactor(r, c);
  }
  const Fixed d = Determinant();
  const Fixed magnitude = FixedAbs(d);
  if (magnitude < kFixedOne) {
    // cofactor / d overflows once |cofactor| reaches |d| x the largest value.
    const Fixed bound = FixedMul(magnitude, 0x7FFFFFFF);
    for (const auto& row : adjugate) {
      for (Fixed value : row) {
        if (FixedAbs(value) >= bound) return false;
      }
    }
  }
  ColorMatrix inverse;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inverse.m[r][c] = FixedDiv(adjugate[r][c], d);
  }
  for (int r = 0; r < 3; ++r) {
    const int64_t moved = int64_t{FixedMul(inverse.m[r][0], m[0][3])} +
                          FixedMul(inverse.m[r][1], m[1][3]) + FixedMul(inverse.m[r][2], m[2][3]);
    inverse.m[r][3] = WrapNeg32(WrappedSum(moved));
  }
  *this = inverse;
  return true;
}

bool NormalizeColorantMatrix(ColorMatrix& matrix, Fixed white_x, Fixed white_y, Fixed white_z,
                             Fixed tolerance) {
  const Fixed white[3] = {white_x, white_y, white_z};
  Fixed factor[3];
  for (int r = 0; r < 3; ++r) {
    const int64_t sum = int64_t{matrix.m[r][0]} + matrix.m[r][1] + matrix.m[r][2];
    if (sum <= 6553) return false;
    const Fixed row_sum = sum > kFixedMax ? kFixedMax : static_cast<Fixed>(sum);
    factor[r] = FixedDiv(FixedSubSaturated(white[r], matrix.m[r][3]), row_sum);
    if (factor[r] < kFixedOne - tolerance || factor[r] > kFixedOne + tolerance) return false;
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) matrix.m[r][c] = FixedMul(matrix.m[r][c], factor[r]);
  }
  return true;
}

ColorMatrix BradfordConeMatrix() {
  ColorMatrix matrix;
  const Fixed rows[3][3] = {{58661, 17458, -10577}, {-49165, 112295, 2405}, {2549, -4489, 67475}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) matrix.m[r][c] = rows[r][c];
  }
  return matrix;
}

bool BradfordAdaptation(ColorMatrix& out, const Fixed source_white[3],
                        const Fixed destination_white[3]) {
  const ColorMatrix cone = BradfordConeMatrix();
  Fixed s[3] = {source_white[0], source_white[1], source_white[2]};
  Fixed d[3] = {destination_white[0], destination_white[1], destination_white[2]};
  cone.Apply(s[0], s[1], s[2]);
  cone.Apply(d[0], d[1], d[2]);
  for (int i = 0; i < 3; ++i) {
    if (s[i] <= 0 || d[i] <= 0) return false;
  }
  const ColorMatrix scale =
      ColorMatrix::Diagonal(FixedDiv(d[0], s[0]), FixedDiv(d[1], s[1]), FixedDiv(d[2], s[2]));
  ColorMatrix result = cone;
  if (!result.Invert()) return false;
  if (!result.Multiply(scale) || !result.Multiply(cone)) return false;
  out = result;
  return true;
}

}  // namespace scryva
