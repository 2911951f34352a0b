#include "runtime/fixed_matrix.h"

#include <algorithm>
#include <array>

#include "runtime/line_intersection.h"

namespace scryva {

namespace {

// FixedMul that reports, instead of wrapping, a product beyond the 32-bit range.
bool MulFits(Fixed a, Fixed b, Fixed& out) {
  const int64_t product = (int64_t{a} * b) >> 16;
  if (product < INT32_MIN || product > INT32_MAX) return false;
  out = static_cast<Fixed>(product);
  return true;
}

Fixed MulSaturatedNonNegative(Fixed a, Fixed b) {
  const int64_t product = (int64_t{a} * b) >> 16;
  return product > kFixedMax ? kFixedMax : static_cast<Fixed>(product);
}

}  // namespace

FixedMatrix ConcatMatrix(const FixedMatrix& first, const FixedMatrix& second) {
  const FixedMatrix& m = first;
  const FixedMatrix& n = second;
  FixedMatrix out;
  out.a = WrapAdd32(FixedMul(m.a, n.a), FixedMul(m.b, n.c));
  out.b = WrapAdd32(FixedMul(m.a, n.b), FixedMul(m.b, n.d));
  out.c = WrapAdd32(FixedMul(m.c, n.a), FixedMul(m.d, n.c));
  out.d = WrapAdd32(FixedMul(m.c, n.b), FixedMul(m.d, n.d));
  out.tx = WrapAdd32(WrapAdd32(FixedMul(m.tx, n.a), FixedMul(m.ty, n.c)), n.tx);
  out.ty = WrapAdd32(WrapAdd32(FixedMul(m.tx, n.b), FixedMul(m.ty, n.d)), n.ty);
  return out;
}

FixedPoint TransformPointSaturated(const FixedMatrix& m, const FixedPoint& p) {
  // Each product is FixedMul's (floored), but neither it nor the sum is cut to 32 bits.
  const auto product = [](Fixed a, Fixed b) { return (int64_t{a} * b) >> 16; };
  const auto clamp = [](int64_t v) {
    return static_cast<Fixed>(std::clamp<int64_t>(v, kFixedMin, kFixedMax));
  };
  return {clamp(int64_t{m.tx} + product(m.c, p.y) + product(m.a, p.x)),
          clamp(int64_t{m.ty} + product(m.d, p.y) + product(m.b, p.x))};
}

FixedMatrix RotateMatrixBefore(int32_t angle, const FixedMatrix& m) {
  switch (angle) {
    case 90:
      return {m.c, m.d, WrapNeg32(m.a), WrapNeg32(m.b), m.tx, m.ty};
    case 180:
      return {WrapNeg32(m.a), WrapNeg32(m.b), WrapNeg32(m.c), WrapNeg32(m.d), m.tx, m.ty};
    case 270:
      return {WrapNeg32(m.c), WrapNeg32(m.d), m.a, m.b, m.tx, m.ty};
    default:
      return m;
  }
}

FixedMatrix MakeQuarterTurnMatrix(int32_t angle) {
  if (angle == 0 || angle == 90 || angle == 180) return RotateMatrixAfter(angle, kIdentityMatrix);
  return RotateMatrixAfter(270, kIdentityMatrix);
}

FixedMatrix RotateMatrixAfter(int32_t angle, const FixedMatrix& m) {
  switch (angle) {
    case 90:
      return {WrapNeg32(m.b), m.a, WrapNeg32(m.d), m.c, WrapNeg32(m.ty), m.tx};
    case 180:
      return {WrapNeg32(m.a), WrapNeg32(m.b), WrapNeg32(m.c), WrapNeg32(m.d), WrapNeg32(m.tx),
              WrapNeg32(m.ty)};
    case 270:
      return {m.b, WrapNeg32(m.a), m.d, WrapNeg32(m.c), m.ty, WrapNeg32(m.tx)};
    default:
      return m;
  }
}

bool ScaleMatrixTermsTogether(Fixed& a, Fixed& b, Fixed& c, Fixed& d, Fixed& k,
                              bool product_test) {
  k = kFixedOne;
  uint32_t largest = std::max({Magnitude32(a), Magnitude32(b), Magnitude32(c), Magnitude32(d)});
  // Four zeros cannot be brought up to 1.0; they stay as they are.
  if (largest == 0) return false;
  // The scale is kept as a power-of-two exponent: tiny terms need up to 2^16, which a 16.16
  // value cannot hold.
  int exponent = 0;
  if (product_test) {
    const uint32_t ad = (Magnitude32(a) >> 16) * (Magnitude32(d) >> 16);
    const uint32_t bc = (Magnitude32(b) >> 16) * (Magnitude32(c) >> 16);
    for (uint32_t product = std::max(ad, bc); product > 16000; product >>= 2) --exponent;
  } else {
    for (; largest > 0x7FFFF; largest >>= 1) --exponent;
  }
  for (; largest < 0x10000; largest <<= 1) ++exponent;
  if (exponent == 0) return false;
  // Multiplying by a power of two with FixedMul is exactly a shift (floored when it is down).
  const auto scale = [exponent](Fixed& term) {
    term = exponent > 0 ? WrapShiftLeft32(term, exponent) : term >> -exponent;
  };
  scale(a);
  scale(b);
  scale(c);
  scale(d);
  k = exponent > 0 ? kFixedOne >> exponent : kFixedOne << -exponent;
  return true;
}

void ScaleMatrixTerms(Fixed& a, Fixed& b, Fixed& c, Fixed& d, Fixed k) {
  const Fixed factor = FixedDiv(kFixedOne, k);
  a = FixedMul(a, factor);
  b = FixedMul(b, factor);
  c = FixedMul(c, factor);
  d = FixedMul(d, factor);
}

bool CanInvertLinearPart(Fixed a, Fixed b, Fixed c, Fixed d) {
  const uint32_t det = Magnitude32(FixedDeterminant(a, b, c, d));
  if (det >= static_cast<uint32_t>(kFixedOne)) return true;
  // Below 1.0 the quotient entry / det fits only while the entry stays under det x 2^15.
  const auto limit = static_cast<uint32_t>(FixedMul(kFixedMax, static_cast<Fixed>(det)));
  const uint32_t largest =
      std::max({Magnitude32(a), Magnitude32(b), Magnitude32(c), Magnitude32(d)});
  return largest < limit;
}

std::optional<FixedMatrix> InvertMatrix(const FixedMatrix& m) {
  if (Magnitude32(m.a) <= 3 && Magnitude32(m.b) <= 3 && Magnitude32(m.c) <= 3 &&
      Magnitude32(m.d) <= 3) {
    return std::nullopt;
  }
  // Invert s M, whose terms keep their precision, and rescale: (s M)^-1 = M^-1 / s.
  Fixed a = m.a, b = m.b, c = m.c, d = m.d, k = kFixedOne;
  ScaleMatrixTermsTogether(a, b, c, d, k, /*product_test=*/true);
  if (!CanInvertLinearPart(a, b, c, d)) return std::nullopt;
  const Fixed det = WrapSub32(FixedMul(a, d), FixedMul(c, b));
  Fixed ia = FixedDiv(d, det);
  Fixed ib = FixedDiv(FixedNegate(b), det);
  Fixed ic = FixedDiv(FixedNegate(c), det);
  Fixed id = FixedDiv(a, det);
  bool overflow = false;
  Fixed itx = FixedAddChecked(FixedMulChecked(FixedNegate(ia), m.tx, overflow),
                              FixedMulChecked(FixedNegate(ic), m.ty, overflow), overflow);
  Fixed ity = FixedAddChecked(FixedMulChecked(FixedNegate(ib), m.tx, overflow),
                              FixedMulChecked(FixedNegate(id), m.ty, overflow), overflow);
  if (overflow || FixedDivOverflows(itx, k) || FixedDivOverflows(ity, k)) return std::nullopt;
  itx = FixedDiv(itx, k);
  ity = FixedDiv(ity, k);
  // Undoing the scale can leave the 16.16 range when the terms were scaled up (a matrix that
  // shrinks a lot): such an inverse does not exist in 16.16, rather than wrapping.
  const Fixed factor = FixedDiv(kFixedOne, k);
  if (!MulFits(ia, factor, ia) || !MulFits(ib, factor, ib) || !MulFits(ic, factor, ic) ||
      !MulFits(id, factor, id)) {
    return std::nullopt;
  }
  return FixedMatrix{ia, ib, ic, id, itx, ity};
}

MatrixOrientation ClassifyMatrixOrientation(const FixedMatrix& m) {
  if (m.b == 0 && m.c == 0) {
    if (m.a == 0 || m.d == 0) return kOrientationGeneral;
    if (m.a > 0) return m.d > 0 ? kOrientationUpright : kOrientationFlipY;
    return m.d > 0 ? kOrientationFlipX : kOrientationHalfTurn;
  }
  if (m.a == 0 && m.d == 0) {
    if (m.b == 0 || m.c == 0) return kOrientationGeneral;
    if (m.b > 0) return m.c > 0 ? kOrientationSwapAxes : kOrientationQuarterTurn;
    return m.c > 0 ? kOrientationQuarterTurnBack : kOrientationSwapAxesNegated;
  }
  return kOrientationGeneral;
}

ScaleFactors MatrixScaleFactors(const FixedMatrix& m) {
  Fixed first = 0;
  Fixed second = 0;
  if (m.b == 0 && m.c == 0) {
    first = FixedAbs(m.a);
    second = FixedAbs(m.d);
  } else {
    // With the largest term in 1.0..8.0 the sums below stay within 16.16.
    Fixed a = m.a, b = m.b, c = m.c, d = m.d, k = kFixedOne;
    const bool scaled = ScaleMatrixTermsTogether(a, b, c, d, k, /*product_test=*/false);
    const Fixed p = FixedMul(b, b) + FixedMul(a, a);
    const Fixed q = FixedMul(d, d) + FixedMul(c, c);
    const Fixed g = FixedMul(a, c) + FixedMul(b, d);
    if (Magnitude32(g) > 3) {
      // The eigenvalues of M M^T are (S +- L) / 2 with L = sqrt((P - Q)^2 + 4 G^2). For nearly
      // parallel rows 4 G^2 reaches 65536.0, past the 16.16 range; then L is taken as twice
      // the root of a quarter of the sum.
      const int64_t inner = int64_t{FixedMul(p - q, p - q)} + 4 * int64_t{FixedMul(g, g)};
      const Fixed l = inner <= kFixedMax ? FixedSqrt(static_cast<Fixed>(inner))
                                         : 2 * FixedSqrt(static_cast<Fixed>(inner >> 2));
      const Fixed s = p + q;
      first = FixedSqrt((s + l) >> 1);
      second = l < s ? FixedSqrt((s - l) >> 1) : 0;
    } else {
      first = FixedSqrt(p);
      second = FixedSqrt(q);
    }
    if (scaled) {
      first = MulSaturatedNonNegative(first, k);
      second = MulSaturatedNonNegative(second, k);
    }
  }
  if (first < second) std::swap(first, second);
  return {first, second};
}

Fixed MatrixNominalScale(const FixedMatrix& m) {
  const ScaleFactors factors = MatrixScaleFactors(m);
  if (factors.larger > 0xFFFF || factors.smaller > 0xFFFF) {
    // Both are non-negative; their sum needs 32 unsigned bits.
    return static_cast<Fixed>((static_cast<uint32_t>(factors.larger) +
                               static_cast<uint32_t>(factors.smaller)) >> 1);
  }
  return factors.smaller;
}

bool TransformFitsRange(const FixedMatrix& m, const FixedRect& r) {
  // Products rounded up, so that the floored products of TransformPoint are bounded too.
  const auto product_bound = [](uint32_t u, uint32_t v) {
    return (uint64_t{u} * v + 0xFFFF) >> 16;
  };
  const uint64_t x_part = product_bound(std::max(Magnitude32(m.a), Magnitude32(m.b)),
                                        std::max(Magnitude32(r.x0), Magnitude32(r.x1)));
  const uint64_t y_part = product_bound(std::max(Magnitude32(m.c), Magnitude32(m.d)),
                                        std::max(Magnitude32(r.y0), Magnitude32(r.y1)));
  const uint64_t shift = std::max(Magnitude32(m.tx), Magnitude32(m.ty));
  return x_part + y_part + shift <= static_cast<uint64_t>(kFixedMax);
}

FixedRect TransformRectBounds(const FixedRect& r, const FixedMatrix& m) {
  const std::array<FixedPoint, 4> corners = {
      TransformPoint(m, {r.x0, r.y0}), TransformPoint(m, {r.x0, r.y1}),
      TransformPoint(m, {r.x1, r.y0}), TransformPoint(m, {r.x1, r.y1})};
  FixedRect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const FixedPoint& p : corners) {
    out.x0 = std::min(out.x0, p.x);
    out.y0 = std::min(out.y0, p.y);
    out.x1 = std::max(out.x1, p.x);
    out.y1 = std::max(out.y1, p.y);
  }
  return out;
}

std::optional<IntRect> TransformRectToPixels(const FixedRect& r, const FixedMatrix& m) {
  if (!TransformFitsRange(m, r)) return std::nullopt;
  return RoundRectOutward(TransformRectBounds(r, m));
}

std::optional<IntRect> TransformIntRectToPixels(const IntRect& r, const FixedMatrix& m) {
  if (!RectFitsInt16(r)) return std::nullopt;
  // Within +-0x7FFF the products fit.
  return TransformRectToPixels(
      {r.x0 * kFixedOne, r.y0 * kFixedOne, r.x1 * kFixedOne, r.y1 * kFixedOne}, m);
}

IntRect TransformIntRectOutward(const IntRect& r, const FixedMatrix& m) {
  const FixedRect shifted{WrapShiftLeft32(r.x0, 16), WrapShiftLeft32(r.y0, 16),
                          WrapShiftLeft32(r.x1, 16), WrapShiftLeft32(r.y1, 16)};
  return RoundRectOutward(TransformRectBounds(shifted, m));
}

bool RectIntersectsTransformedRect(const FixedRect& r, const FixedRect& s, const FixedMatrix& m,
                                   bool try_inverse) {
  // The image of s, corners in order around it.
  const std::array<FixedPoint, 4> image = {
      TransformPoint(m, {s.x0, s.y0}), TransformPoint(m, {s.x1, s.y0}),
      TransformPoint(m, {s.x1, s.y1}), TransformPoint(m, {s.x0, s.y1})};
  for (const FixedPoint& p : image) {
    if (RectContainsPoint(r, p.x, p.y)) return true;
  }
  // All four corners beyond the same side of r: no contact.
  unsigned shared = 0xF;
  for (const FixedPoint& p : image) {
    const unsigned outcode = (p.x > r.x1 ? 2u : 0u) | (p.x < r.x0 ? 8u : 0u) |
                             (p.y > r.y1 ? 1u : 0u) | (p.y < r.y0 ? 4u : 0u);
    shared &= outcode;
  }
  if (shared != 0) return false;
  const std::array<FixedPoint, 4> frame = {
      FixedPoint{r.x0, r.y0}, FixedPoint{r.x1, r.y0}, FixedPoint{r.x1, r.y1},
      FixedPoint{r.x0, r.y1}};
  for (size_t i = 0; i < image.size(); ++i) {
    const FixedPoint& from = image[(i + 3) % 4];
    for (size_t j = 0; j < frame.size(); ++j) {
      if (IntersectSegments(from, image[i], frame[(j + 3) % 4], frame[j])) return true;
    }
  }
  // No corner inside and no crossing edges: r may still lie wholly inside the image of s.
  if (try_inverse) {
    if (const std::optional<FixedMatrix> inverse = InvertMatrix(m)) {
      return RectIntersectsTransformedRect(s, r, *inverse, false);
    }
  }
  return false;
}

FixedMatrix SetMatrixWithTranslation(Fixed a, Fixed b, Fixed c, Fixed d, Fixed tx, Fixed ty,
                                     bool negate) {
  if (negate) return {a, b, c, d, FixedNegate(tx), FixedNegate(ty)};
  return {a, b, c, d, tx, ty};
}

}  // namespace scryva
