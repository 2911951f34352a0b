#pragma once
// Affine matrices in 16.16: concatenation, inversion, classification, scale factors and the
// transform of points and rectangles.
//
// A point maps to x' = a x + c y + tx, y' = b x + d y + ty (row vectors); the product of a
// first and a second matrix applies the first one first. Transforms wrap silently like
// FixedMul; callers that must not wrap test TransformFitsRange first.

#include <optional>

#include "runtime/fixed.h"
#include "runtime/fixed_point.h"
#include "runtime/fixed_rect.h"
#include "runtime/wrapping_int.h"

namespace scryva {

struct FixedMatrix {
  Fixed a = kFixedOne;
  Fixed b = 0;
  Fixed c = 0;
  Fixed d = kFixedOne;
  Fixed tx = 0;
  Fixed ty = 0;

  friend constexpr bool operator==(const FixedMatrix&, const FixedMatrix&) = default;
};

inline constexpr FixedMatrix kIdentityMatrix{};

constexpr bool MatrixEqual(const FixedMatrix& m, const FixedMatrix& n) { return m == n; }

// first then second; products by FixedMul, sums wrapping. The result is a new value, so
// `m = ConcatMatrix(m, n)` is safe.
FixedMatrix ConcatMatrix(const FixedMatrix& first, const FixedMatrix& second);

// The inverse, or nothing when the matrix is (nearly) singular or the inverse does not fit:
// all of a, b, c, d within three units, a determinant too small for the entries, or a
// translation that overflows.
std::optional<FixedMatrix> InvertMatrix(const FixedMatrix& m);
// Whether each of a, b, c, d divided by the determinant fits; false for a zero determinant.
bool CanInvertLinearPart(Fixed a, Fixed b, Fixed c, Fixed d);

// Orientation of the linear part (x' = a x + c y, y' = b x + d y), for the fast paths of the
// image and glyph painters.
enum MatrixOrientation : int {
  kOrientationGeneral = 0,     // a skew, a general rotation, or a zero that must carry values
  kOrientationUpright = 1,     // b = c = 0, a > 0, d > 0: scale only
  kOrientationFlipY = 2,       // b = c = 0, a > 0, d < 0
  kOrientationFlipX = 3,       // b = c = 0, a < 0, d > 0
  kOrientationHalfTurn = 4,    // b = c = 0, a < 0, d < 0
  kOrientationSwapAxes = 5,    // a = d = 0, b > 0, c > 0: mirror in the diagonal
  kOrientationQuarterTurn = 6, // a = d = 0, b > 0, c < 0
  kOrientationQuarterTurnBack = 7,  // a = d = 0, b < 0, c > 0
  kOrientationSwapAxesNegated = 8,  // a = d = 0, b < 0, c < 0: mirror in the anti-diagonal
};
MatrixOrientation ClassifyMatrixOrientation(const FixedMatrix& m);

struct ScaleFactors {
  Fixed larger = 0;
  Fixed smaller = 0;
};
// The two singular values of the linear part (kFixedMax where one does not fit).
ScaleFactors MatrixScaleFactors(const FixedMatrix& m);
// One scale for the matrix: the mean of the two singular values when either reaches 1.0, else
// the smaller one.
Fixed MatrixNominalScale(const FixedMatrix& m);

// Scales a, b, c, d together by one power of two s so that they keep their precision in the
// arithmetic that follows: with `product_test`, down until the products of the integer parts
// a d and b c are at most 16000; without it, down until the largest magnitude is below 8.0;
// then, in both cases, up until the largest magnitude reaches 1.0. Returns false with k = 1.0
// when s = 1.0 (also for four zeros), else true with k = 1 / s.
bool ScaleMatrixTermsTogether(Fixed& a, Fixed& b, Fixed& c, Fixed& d, Fixed& k,
                              bool product_test);
// Multiplies the four terms by FixedDiv(1.0, k).
void ScaleMatrixTerms(Fixed& a, Fixed& b, Fixed& c, Fixed& d, Fixed k);

inline FixedPoint TransformPoint(const FixedMatrix& m, const FixedPoint& p) {
  return {WrapAdd32(WrapAdd32(m.tx, FixedMul(m.c, p.y)), FixedMul(m.a, p.x)),
          WrapAdd32(WrapAdd32(m.ty, FixedMul(m.d, p.y)), FixedMul(m.b, p.x))};
}

// The same map with every product and sum in 64 bits and the result clamped to
// kFixedMin..kFixedMax: a point far outside the matrix's range lands on the edge of the
// 16.16 range instead of wrapping to the other side.
FixedPoint TransformPointSaturated(const FixedMatrix& m, const FixedPoint& p);

inline void TransformPointInPlace(const FixedMatrix& m, Fixed& x, Fixed& y) {
  const FixedPoint p = TransformPoint(m, {x, y});
  x = p.x;
  y = p.y;
}

// Whether transforming any corner of the rectangle x0..x1, y0..y1 by the matrix is free of
// overflow, bounding each coordinate by max|a,b| max|x| + max|c,d| max|y| + max|tx,ty|.
bool TransformFitsRange(const FixedMatrix& m, const FixedRect& r);
// The bounding box of the four transformed corners.
FixedRect TransformRectBounds(const FixedRect& r, const FixedMatrix& m);
// RoundRectOutward(TransformRectBounds(r, m)), or nothing when the transform could overflow.
std::optional<IntRect> TransformRectToPixels(const FixedRect& r, const FixedMatrix& m);
// The same for a pixel rectangle; nothing when a coordinate lies outside -0x7FFF..0x7FFF.
std::optional<IntRect> TransformIntRectToPixels(const IntRect& r, const FixedMatrix& m);
// The pixel rectangle << 16, transformed and rounded outward, with no range test.
IntRect TransformIntRectOutward(const IntRect& r, const FixedMatrix& m);

// Whether r meets the image of s under m. With `try_inverse`, also finds r lying wholly
// inside that image, by testing s against the image of r under the inverse.
bool RectIntersectsTransformedRect(const FixedRect& r, const FixedRect& s, const FixedMatrix& m,
                                   bool try_inverse);

// The matrix applied after turning the point by a quarter turn (`angle` 90, 180 or 270; any
// other angle leaves the matrix as it is). A turn by 90 maps (x, y) to (-y, x), so 90 gives
// {c, d, -a, -b, tx, ty}; negation of 0x80000000 wraps.
FixedMatrix RotateMatrixBefore(int32_t angle, const FixedMatrix& m);
// The point mapped by the matrix and then turned by a quarter turn: 90 gives
// {-b, a, -d, c, -ty, tx}; other angles as RotateMatrixBefore. Negation wraps.
FixedMatrix RotateMatrixAfter(int32_t angle, const FixedMatrix& m);
// The turn itself: 0 is the identity, 90 is [0 1 -1 0 0 0], 180 is [-1 0 0 -1 0 0], and every
// other angle is the turn by 270, [0 -1 1 0 0 0].
FixedMatrix MakeQuarterTurnMatrix(int32_t angle);

// {a, b, c, d, tx, ty}, or with -tx and -ty when `negate` is set (0x80000000 negating to
// kFixedMax). The viewer places pages with it.
FixedMatrix SetMatrixWithTranslation(Fixed a, Fixed b, Fixed c, Fixed d, Fixed tx, Fixed ty,
                                     bool negate);

}  // namespace scryva
