#include "raster/normal_over_spans.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/byte_math.h"

namespace scryva {

namespace {

// The four bytes of a pixel in 16-bit lanes of one word, and back.
uint64_t Spread(uint32_t w) {
  uint64_t v = w;
  v = (v | v << 16) & 0x0000FFFF0000FFFFull;
  return (v | v << 8) & 0x00FF00FF00FF00FFull;
}

uint32_t Gather(uint64_t v) {
  v = (v | v >> 8) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>(v | v >> 16);
}

bool ColourWithinAlpha(const uint8_t paint[4]) {
  return paint[0] <= paint[3] && paint[1] <= paint[3] && paint[2] <= paint[3];
}

// With every colour byte at most its alpha, s x 255 + (255 - alpha) x under + 128 is at most
// 65,153 and with its rounding shift at most 65,407: four lanes in one 64-bit multiply.
void OverPacked(uint8_t* out, const uint8_t* under, int32_t n, const uint8_t paint[4]) {
  constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
  const auto lane = [](int32_t v) { return static_cast<uint64_t>(v * 255 + 128); };
  const uint64_t share = lane(paint[0]) | lane(paint[1]) << 16 | lane(paint[2]) << 32 |
                         lane(paint[3]) << 48;
  const uint64_t keep = 255 - paint[3];
  for (int32_t i = 0; i < n; ++i, out += 4, under += 4) {
    uint32_t w;
    std::memcpy(&w, under, 4);
    const uint64_t t = Spread(w) * keep + share;
    const uint32_t result = Gather(((t + ((t >> 8) & kLow)) >> 8) & kLow);
    std::memcpy(out, &result, 4);
  }
}

// Colour above alpha: the sums leave 16 bits, so each byte on its own.
void OverBytes(uint8_t* out, const uint8_t* under, int32_t n, const uint8_t paint[4]) {
  const int32_t keep = 255 - paint[3];
  for (int32_t i = 0; i < n; ++i, out += 4, under += 4) {
    for (int k = 0; k < 4; ++k) {
      out[k] = static_cast<uint8_t>(Div255(paint[k] * 255 + keep * under[k]));
    }
  }
}

}  // namespace

void NormalOverSolidScalar(uint8_t* out, const uint8_t* under, int32_t count,
                           const uint8_t paint[4]) {
  if (ColourWithinAlpha(paint)) {
    OverPacked(out, under, count, paint);
  } else {
    OverBytes(out, under, count, paint);
  }
}

void NormalOverSolid(uint8_t* out, const uint8_t* under, int32_t count, const uint8_t paint[4]) {
  if (!ColourWithinAlpha(paint)) {
    OverBytes(out, under, count, paint);
    return;
  }
#if defined(__SSE2__)
  int32_t i = 0;
  // The packed lanes, eight pixels at a time where there are eight, then four, then one. D of
  // a lane x (below 65,536) is the high half of x times 257: the same quotient, one step.
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(255 - paint[3]));
  const __m128i by_257 = _mm_set1_epi16(257);
  const auto lane = [&](int k) { return static_cast<int16_t>(paint[k] * 255 + 128); };
  const __m128i share =
      _mm_set_epi16(lane(3), lane(2), lane(1), lane(0), lane(3), lane(2), lane(1), lane(0));
  const auto half = [&](__m128i bytes) {
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(bytes, keep), share), by_257);
  };
  const auto four = [&](const uint8_t* from, uint8_t* to) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i lo = half(_mm_unpacklo_epi8(pixels, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(pixels, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(lo, hi));
  };
  for (; i + 8 <= count; i += 8, out += 32, under += 32) {
    four(under, out);
    four(under + 16, out + 16);
  }
  if (i + 4 <= count) {
    four(under, out);
    i += 4;
    out += 16;
    under += 16;
  }
  for (; i < count; ++i, out += 4, under += 4) {
    int32_t word;
    std::memcpy(&word, under, 4);
    const __m128i pixel = half(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero));
    word = _mm_cvtsi128_si32(_mm_packus_epi16(pixel, pixel));
    std::memcpy(out, &word, 4);
  }
#else
  OverPacked(out, under, count, paint);
#endif
}

NormalOverPixel::NormalOverPixel(const uint8_t paint[4]) {
  std::memcpy(paint_, paint, 4);
  packed_ = ColourWithinAlpha(paint);
#if defined(__SSE2__)
  keep_ = _mm_set1_epi16(static_cast<int16_t>(255 - paint[3]));
  const auto lane = [&](int k) { return static_cast<int16_t>(paint[k] * 255 + 128); };
  share_ = _mm_setr_epi16(lane(0), lane(1), lane(2), lane(3), 0, 0, 0, 0);
#endif
}

void ScalePaintByCoverage(const uint8_t paint[4], int32_t coverage, uint8_t out[4]) {
  for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(Div255(coverage * paint[k]));
}

}  // namespace scryva
