#pragma once
// The eleven separable blend modes in premultiplied bytes. Each function takes the backdrop's
// alpha and colour (ab, cb) and the source's (as, cs) and answers the blended source colour
// (1 - ab) cs + as ab B(cb / ab, cs / as) as a byte, before it is laid over the backdrop.
//
// Group buffers hold colour above alpha, so every function accepts any four bytes: results
// wrap to a byte, every division is guarded, and no intermediate leaves 32 bits.

#include <cstdint>
#include <cstdlib>

#include "runtime/fixed.h"
#include "raster/byte_math.h"

namespace scryva {

// Blend numbers; anything outside 1 to 11 is Normal.
enum BlendMode : int32_t {
  kBlendNormal = 0,
  kBlendMultiply = 1,
  kBlendScreen = 2,
  kBlendOverlay = 3,
  kBlendDarken = 4,
  kBlendLighten = 5,
  kBlendColorDodge = 6,
  kBlendColorBurn = 7,
  kBlendHardLight = 8,
  kBlendSoftLight = 9,
  kBlendDifference = 10,
  kBlendExclusion = 11,
};

namespace blend {

// The common last step: the mode's term X (about as ab B / 255) plus the source where the
// backdrop is transparent.
constexpr int32_t Finish(int32_t x, int32_t ab, int32_t cs) {
  return LowByte(Div255(LowByte(x) * 255 + (255 - ab) * cs));
}

// The hard-light term: l and a are the alpha and colour of the operand that decides, m and c
// those of the other.
constexpr int32_t HardLightTerm(int32_t l, int32_t a, int32_t m, int32_t c) {
  if (l >= 2 * a) return Div255(2 * a * c);
  return Div255(LowByte(2 * a - l) * (m - c) + l * c);
}

// The square-root step of soft light for an unpremultiplied backdrop colour q (0 to 255):
// the high byte of sqrt(q / 255) in 16.16.
inline int32_t SoftLightRoot(int32_t q) {
  int32_t s = FixedSqrt(257 * q + (q > 127 ? 1 : 0));
  if (s > 0x7FFF) s -= 1;
  return LowByte(s >> 8);
}

// The soft-light term: backdrop alpha l and colour a, source alpha m and colour c; `root`
// answers SoftLightRoot (a loop may keep its answers).
template <class Root>
int32_t SoftLightTermWith(int32_t l, int32_t a, int32_t m, int32_t c, Root&& root) {
  // The backdrop colour unpremultiplied and rounded; a transparent backdrop counts as black.
  const int32_t q = l == 0 ? 0 : LowByte((255 * a + l / 2) / l);
  if (2 * c <= m) return Div255(LowByte(m - Div255((255 - q) * (m - 2 * c))) * a);
  int32_t g = 0;
  if (4 * a <= l) {
    // ((16x - 12)x + 4)x of x = q / 255, times the backdrop alpha.
    g = Div255(LowByte(253 * q + Div255(LowByte(2 * q) * LowByte(2 * q)) + 255) *
               LowByte(4 * a));
  } else {
    g = Div255(root(q) * l);
  }
  return LowByte(Div255(a * m) + Div255(LowByte(g - a) * LowByte(2 * c - m)));
}

inline int32_t SoftLightTerm(int32_t l, int32_t a, int32_t m, int32_t c) {
  return SoftLightTermWith(l, a, m, c, SoftLightRoot);
}

// Additive forms.
constexpr int32_t Multiply(int32_t ab, int32_t cb, int32_t, int32_t cs) {
  return LowByte(Div255(LowByte(cb - ab - 1) * cs));
}
constexpr int32_t Screen(int32_t, int32_t cb, int32_t as, int32_t cs) {
  return LowByte(Div255(cs * 255 + (as - cs) * cb));
}
constexpr int32_t Overlay(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  return Finish(HardLightTerm(ab, cb, as, cs), ab, cs);
}
constexpr int32_t Darken(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  const int32_t s = Div255(ab * cs);
  const int32_t b = Div255(cb * as);
  return Finish(s < b ? s : b, ab, cs);
}
constexpr int32_t Lighten(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  const int32_t s = Div255(ab * cs);
  const int32_t b = Div255(cb * as);
  return Finish(s > b ? s : b, ab, cs);
}
// Dodge and burn divide by a difference of bytes, which magnifies any rounding before the
// division up to a hundredfold: the quotient is taken of the exact product, not of its
// rounded byte, which keeps them within two units of the exact result.
constexpr int32_t ColorDodge(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  if (cs == as) return cs;
  const int32_t p = cb * as;
  const int32_t g = as - cs;
  int32_t m = ab;
  // p >= 0, so g > 0 whenever the division runs, even for a colour above its alpha.
  if (p < g * 255) {
    const int32_t q = (p + g / 2) / g;
    m = q < ab ? q : ab;
  }
  return Finish(Div255(m * as), ab, cs);
}
constexpr int32_t ColorBurn(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  if (cs == 0) return 0;
  const int32_t p = (ab - cb) * as;
  int32_t m = ab;
  if (p <= cs * 255) {
    const int32_t q = LowByte((p + cs / 2) / cs);
    m = q < ab ? q : ab;
  }
  return Finish(Div255(LowByte(ab - m) * as), ab, cs);
}
constexpr int32_t HardLight(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  return Finish(HardLightTerm(as, cs, ab, cb), ab, cs);
}
inline int32_t SoftLight(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  return Finish(SoftLightTerm(ab, cb, as, cs), ab, cs);
}
constexpr int32_t Difference(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  const int32_t d = Div255(ab * cs) - Div255(cb * as);
  return Finish(d < 0 ? -d : d, ab, cs);
}
constexpr int32_t Exclusion(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  return Finish(Div255((as - cs) * cb) + Div255((ab - cb) * cs), ab, cs);
}

// Subtractive forms of the five modes that are not another mode's complement: the mode on
// the complements of the colours, the result complemented.
constexpr int32_t OverlaySubtractive(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  const int32_t nb = LowByte(ab - cb);
  const int32_t ns = LowByte(as - cs);
  return Finish(Div255(as * ab) - HardLightTerm(ab, nb, as, ns), ab, cs);
}
constexpr int32_t HardLightSubtractive(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  const int32_t nb = LowByte(ab - cb);
  const int32_t ns = LowByte(as - cs);
  return Finish(Div255(as * ab) - HardLightTerm(as, ns, ab, nb), ab, cs);
}
inline int32_t SoftLightSubtractive(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  const int32_t nb = LowByte(ab - cb);
  const int32_t ns = LowByte(as - cs);
  return Finish(Div255(ab * as) - SoftLightTerm(ab, nb, as, ns), ab, cs);
}
constexpr int32_t DifferenceSubtractive(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  const int32_t nb = LowByte(ab - cb);
  const int32_t ns = LowByte(as - cs);
  const int32_t d = Div255(ab * ns) - Div255(as * nb);
  return Finish(Div255(ab * as) - (d < 0 ? -d : d), ab, cs);
}
constexpr int32_t ExclusionSubtractive(int32_t ab, int32_t cb, int32_t as, int32_t cs) {
  const int32_t nb = LowByte(ab - cb);
  const int32_t ns = LowByte(as - cs);
  return Finish(Div255(ab * as) - Div255(cs * nb) - Div255(cb * ns), ab, cs);
}

}  // namespace blend

// The byte function of a blend number in the additive or subtractive form; null for Normal
// (numbers outside 1 to 11). Subtractive Multiply is additive Screen and so on in pairs.
using BlendFunction = int32_t (*)(int32_t ab, int32_t cb, int32_t as, int32_t cs);
BlendFunction BlendFunctionFor(int32_t mode, bool subtractive);

}  // namespace scryva
