#include "raster/blend_lanes.h"

#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scryva {

#if defined(__SSE2__)

namespace {

// Div255 of 16-bit lanes holding t + 128 <= 65,153: the sum below stays under 65,536.
__m128i Div255Words(__m128i u) { return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8); }

// Div255 of 32-bit lanes holding t >= 0.
__m128i Div255Dwords(__m128i t) {
  const __m128i u = _mm_add_epi32(t, _mm_set1_epi32(128));
  return _mm_srli_epi32(_mm_add_epi32(u, _mm_srli_epi32(u, 8)), 8);
}

// Div255 of 32-bit lanes of either sign, with arithmetic shifts as the scalar form has.
__m128i Div255SignedDwords(__m128i t) {
  const __m128i u = _mm_add_epi32(t, _mm_set1_epi32(128));
  return _mm_srai_epi32(_mm_add_epi32(u, _mm_srai_epi32(u, 8)), 8);
}

struct PaintLanes {
  __m128i colour;       // cs per lane, 0 in the alpha lanes
  __m128i alpha;        // as in every lane
  __m128i finish;       // (255, cs) pairs for the last step's multiply-add
  __m128i alpha_lanes;  // all ones in the alpha lanes
  __m128i exclusion_backdrop;  // (as - cs, 0) pairs: the factor of cb
  __m128i exclusion_paint;     // (0, cs) pairs: the factor of ab - cb
  __m128i hard_light_paint;    // the factors of (ab - cb, cb), as the paint's branch picks them
  __m128i overlay_paint;       // (as - cs, cs) pairs
  __m128i soft_darkens;        // all ones where 2 cs <= as: soft light's darkening branch
  __m128i soft_darken_factor;  // as - 2 cs where it darkens, else 0
  __m128i soft_lighten_factor; // LowByte(2 cs - as)
};

// D(x y) of 16-bit lanes holding bytes.
__m128i ProductWords(__m128i x, __m128i y) {
  return Div255Words(_mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128)));
}

// Soft light's term for two pixels in 16-bit lanes. The unpremultiplied backdrop q is the
// quotient n / d of n < 2^16 by 0 < d < 2^8, which single precision floors exactly: a quotient
// just under an integer k misses it by at least 1 / d, and rounding could reach k only if d k
// passed 2^24. The root of an integer below 2^17 floors exactly for the same reason, and
// SoftLightRoot(q) is that floor of sqrt(257 q + (q > 127)) held to a byte.
__m128i SoftLightTerms(__m128i under, __m128i ab, const PaintLanes& paint) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low_byte = _mm_set1_epi16(0xFF);
  const __m128i numerator =
      _mm_add_epi16(_mm_mullo_epi16(under, _mm_set1_epi16(255)), _mm_srli_epi16(ab, 1));
  const __m128i transparent = _mm_cmpeq_epi16(ab, zero);
  const __m128i divisor = _mm_max_epi16(ab, _mm_set1_epi16(1));
  const auto quotient = [&](__m128i n, __m128i d) {
    return _mm_and_si128(
        _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(d))),
        _mm_set1_epi32(0xFF));
  };
  const __m128i q = _mm_andnot_si128(
      transparent, _mm_packs_epi32(quotient(_mm_unpacklo_epi16(numerator, zero),
                                            _mm_unpacklo_epi16(divisor, zero)),
                                   quotient(_mm_unpackhi_epi16(numerator, zero),
                                            _mm_unpackhi_epi16(divisor, zero))));
  // Darkening: D(LowByte(as - D((255 - q)(as - 2 cs))) cb).
  const __m128i darkening = ProductWords(_mm_sub_epi16(low_byte, q), paint.soft_darken_factor);
  const __m128i darkened =
      ProductWords(_mm_and_si128(_mm_sub_epi16(paint.alpha, darkening), low_byte), under);
  // Lightening: g from the cubic where 4 cb <= ab, from the root elsewhere.
  const __m128i doubled = _mm_and_si128(_mm_add_epi16(q, q), low_byte);
  const __m128i cubic = _mm_and_si128(
      _mm_add_epi16(
          _mm_add_epi16(_mm_mullo_epi16(q, _mm_set1_epi16(253)), ProductWords(doubled, doubled)),
          low_byte),
      low_byte);
  const __m128i four_cb = _mm_slli_epi16(under, 2);
  const __m128i from_cubic = ProductWords(cubic, _mm_and_si128(four_cb, low_byte));
  const auto root = [&](__m128i q32) {
    const __m128i radicand =
        _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(q32, 8), q32), _mm_srli_epi32(q32, 7));
    return _mm_cvttps_epi32(_mm_sqrt_ps(_mm_cvtepi32_ps(radicand)));
  };
  const __m128i roots = _mm_min_epi16(
      _mm_packs_epi32(root(_mm_unpacklo_epi16(q, zero)), root(_mm_unpackhi_epi16(q, zero))),
      low_byte);
  const __m128i from_root = ProductWords(roots, ab);
  const __m128i by_root = _mm_cmpgt_epi16(four_cb, ab);
  const __m128i g =
      _mm_or_si128(_mm_and_si128(by_root, from_root), _mm_andnot_si128(by_root, from_cubic));
  const __m128i lightening =
      ProductWords(_mm_and_si128(_mm_sub_epi16(g, under), low_byte), paint.soft_lighten_factor);
  const __m128i lightened =
      _mm_and_si128(_mm_add_epi16(ProductWords(under, paint.alpha), lightening), low_byte);
  return _mm_or_si128(_mm_and_si128(paint.soft_darkens, darkened),
                      _mm_andnot_si128(paint.soft_darkens, lightened));
}

// The low bytes of D(p . q) for pairs p of 16-bit lanes (from two pixels' words, low and high
// halves) and the paint's pairs q: the dot products reach 17 bits and either sign.
__m128i LowBytesOfDotQuotients(__m128i pairs_low, __m128i pairs_high, __m128i paint) {
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  const __m128i low =
      _mm_and_si128(Div255SignedDwords(_mm_madd_epi16(pairs_low, paint)), low_byte);
  const __m128i high =
      _mm_and_si128(Div255SignedDwords(_mm_madd_epi16(pairs_high, paint)), low_byte);
  return _mm_packs_epi32(low, high);
}

// Two pixels in 16-bit lanes (colour 0 to 2, alpha).
template <BlendLaneTerm kTerm>
[[gnu::always_inline]] inline __m128i BlendTwoPixels(__m128i under, const PaintLanes& paint) {
  const __m128i round = _mm_set1_epi16(128);
  const __m128i ab = _mm_shufflehi_epi16(_mm_shufflelo_epi16(under, 0xFF), 0xFF);
  __m128i x;
  if constexpr (kTerm == BlendLaneTerm::kExclusion) {
    // D((as - cs) cb) + D((ab - cb) cs): products of either sign, past 16 bits.
    const __m128i pairs_low = _mm_unpacklo_epi16(under, _mm_sub_epi16(ab, under));
    const __m128i pairs_high = _mm_unpackhi_epi16(under, _mm_sub_epi16(ab, under));
    const auto term = [&](__m128i pairs) {
      return _mm_add_epi32(Div255SignedDwords(_mm_madd_epi16(pairs, paint.exclusion_backdrop)),
                           Div255SignedDwords(_mm_madd_epi16(pairs, paint.exclusion_paint)));
    };
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    x = _mm_packs_epi32(_mm_and_si128(term(pairs_low), low_byte), _mm_and_si128(term(pairs_high), low_byte));
  } else if constexpr (kTerm == BlendLaneTerm::kSoftLight) {
    x = SoftLightTerms(under, ab, paint);
  } else if constexpr (kTerm == BlendLaneTerm::kHardLight) {
    // The paint decides the branch, so one dot product of (ab - cb, cb) serves both.
    const __m128i difference = _mm_sub_epi16(ab, under);
    x = LowBytesOfDotQuotients(_mm_unpacklo_epi16(difference, under),
                               _mm_unpackhi_epi16(difference, under), paint.hard_light_paint);
  } else if constexpr (kTerm == BlendLaneTerm::kOverlay) {
    // The backdrop decides: where ab >= 2 cb the pair (0, 2 cb) gives 2 cb cs, elsewhere
    // (LowByte(2 cb - ab), ab) gives the other branch's sum.
    const __m128i doubled = _mm_add_epi16(under, under);
    const __m128i excess = _mm_sub_epi16(doubled, ab);
    const __m128i mixed = _mm_cmpgt_epi16(excess, _mm_setzero_si128());
    const __m128i first = _mm_and_si128(mixed, _mm_and_si128(excess, _mm_set1_epi16(0xFF)));
    const __m128i second =
        _mm_or_si128(_mm_and_si128(mixed, ab), _mm_andnot_si128(mixed, doubled));
    x = LowBytesOfDotQuotients(_mm_unpacklo_epi16(first, second),
                               _mm_unpackhi_epi16(first, second), paint.overlay_paint);
  } else {
    const __m128i s = Div255Words(_mm_add_epi16(_mm_mullo_epi16(ab, paint.colour), round));
    const __m128i b = Div255Words(_mm_add_epi16(_mm_mullo_epi16(under, paint.alpha), round));
    if constexpr (kTerm == BlendLaneTerm::kDarken) {
      x = _mm_min_epi16(s, b);
    } else if constexpr (kTerm == BlendLaneTerm::kLighten) {
      x = _mm_max_epi16(s, b);
    } else {
      x = _mm_sub_epi16(_mm_max_epi16(s, b), _mm_min_epi16(s, b));
    }
  }
  // Finish: the low byte of D(255 x + (255 - ab) cs), which needs more than 16 bits.
  const __m128i clear = _mm_sub_epi16(_mm_set1_epi16(255), ab);
  const __m128i first = Div255Dwords(_mm_madd_epi16(_mm_unpacklo_epi16(x, clear), paint.finish));
  const __m128i second = Div255Dwords(_mm_madd_epi16(_mm_unpackhi_epi16(x, clear), paint.finish));
  const __m128i colour = _mm_and_si128(_mm_packs_epi32(first, second), _mm_set1_epi16(0xFF));
  return _mm_or_si128(_mm_and_si128(paint.alpha_lanes, paint.alpha),
                      _mm_andnot_si128(paint.alpha_lanes, colour));
}

template <BlendLaneTerm kTerm>
int32_t BlendRow(uint8_t* out, const uint8_t* under, int32_t n, const PaintLanes& paint) {
  const __m128i zero = _mm_setzero_si128();
  // Soft light costs several times the other terms, and backdrops come in flat runs: four
  // pixels equal to the four before them take the same result.
  constexpr bool kReuse = kTerm == BlendLaneTerm::kSoftLight;
  __m128i last_pixels = zero;
  __m128i last_result = zero;
  bool have_last = false;
  int32_t i = 0;
  for (; i + 4 <= n; i += 4, out += 16, under += 16) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under));
    if constexpr (kReuse) {
      if (have_last && _mm_movemask_epi8(_mm_cmpeq_epi8(pixels, last_pixels)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), last_result);
        continue;
      }
    }
    const __m128i low = BlendTwoPixels<kTerm>(_mm_unpacklo_epi8(pixels, zero), paint);
    const __m128i high = BlendTwoPixels<kTerm>(_mm_unpackhi_epi8(pixels, zero), paint);
    const __m128i result = _mm_packus_epi16(low, high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
    if constexpr (kReuse) {
      last_pixels = pixels;
      last_result = result;
      have_last = true;
    }
  }
  return i;
}

}  // namespace

int32_t BlendConstantPaintFourPixels(BlendLaneTerm term, uint8_t* out, const uint8_t* under,
                                     int32_t n, const int32_t paint[4]) {
  const auto word = [](int32_t v) { return static_cast<int16_t>(v & 0xFF); };
  const int16_t c0 = word(paint[0]), c1 = word(paint[1]), c2 = word(paint[2]), a = word(paint[3]);
  const int16_t e0 = static_cast<int16_t>(a - c0), e1 = static_cast<int16_t>(a - c1),
                e2 = static_cast<int16_t>(a - c2);
  // Hard light's pair per channel: (0, 2 cs) where as >= 2 cs, else (LowByte(2 cs - as), as).
  const auto hard = [a](int16_t c) {
    return a >= 2 * c ? std::pair<int16_t, int16_t>{0, static_cast<int16_t>(2 * c)}
                      : std::pair<int16_t, int16_t>{static_cast<int16_t>((2 * c - a) & 0xFF), a};
  };
  // Soft light's branch per channel and the paint's factor in each.
  const auto darkens = [a](int16_t c) { return static_cast<int16_t>(2 * c <= a ? -1 : 0); };
  const auto darken = [a](int16_t c) {
    return static_cast<int16_t>(2 * c <= a ? a - 2 * c : 0);
  };
  const auto lighten = [a](int16_t c) { return static_cast<int16_t>((2 * c - a) & 0xFF); };
  const auto [h0, k0] = hard(c0);
  const auto [h1, k1] = hard(c1);
  const auto [h2, k2] = hard(c2);
  const PaintLanes lanes{_mm_set_epi16(0, c2, c1, c0, 0, c2, c1, c0),
                         _mm_set1_epi16(a),
                         _mm_set_epi16(0, 255, c2, 255, c1, 255, c0, 255),
                         _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0),
                         _mm_set_epi16(0, 0, 0, e2, 0, e1, 0, e0),
                         _mm_set_epi16(0, 0, c2, 0, c1, 0, c0, 0),
                         _mm_set_epi16(0, 0, k2, h2, k1, h1, k0, h0),
                         _mm_set_epi16(0, 0, c2, e2, c1, e1, c0, e0),
                         _mm_set_epi16(0, darkens(c2), darkens(c1), darkens(c0), 0, darkens(c2),
                                       darkens(c1), darkens(c0)),
                         _mm_set_epi16(0, darken(c2), darken(c1), darken(c0), 0, darken(c2),
                                       darken(c1), darken(c0)),
                         _mm_set_epi16(0, lighten(c2), lighten(c1), lighten(c0), 0, lighten(c2),
                                       lighten(c1), lighten(c0))};
  switch (term) {
    case BlendLaneTerm::kDarken: return BlendRow<BlendLaneTerm::kDarken>(out, under, n, lanes);
    case BlendLaneTerm::kLighten: return BlendRow<BlendLaneTerm::kLighten>(out, under, n, lanes);
    case BlendLaneTerm::kDifference:
      return BlendRow<BlendLaneTerm::kDifference>(out, under, n, lanes);
    case BlendLaneTerm::kExclusion:
      return BlendRow<BlendLaneTerm::kExclusion>(out, under, n, lanes);
    case BlendLaneTerm::kOverlay: return BlendRow<BlendLaneTerm::kOverlay>(out, under, n, lanes);
    case BlendLaneTerm::kHardLight:
      return BlendRow<BlendLaneTerm::kHardLight>(out, under, n, lanes);
    case BlendLaneTerm::kSoftLight:
      return BlendRow<BlendLaneTerm::kSoftLight>(out, under, n, lanes);
  }
  return 0;
}

#else

int32_t BlendConstantPaintFourPixels(BlendLaneTerm, uint8_t*, const uint8_t*, int32_t,
                                     const int32_t[4]) {
  return 0;
}

#endif

}  // namespace scryva
