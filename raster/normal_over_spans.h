#pragma once
// Normal source-over of one premultiplied paint pixel onto 4-byte pixels (B, G, R, alpha: the
// page and group buffers): every byte becomes D(s x 255 + (255 - s_alpha) x under), D the
// division by 255 rounded to nearest (byte_math.h), alpha included (the union of the alphas
// in that form). These are the bytes of every Normal stage over such pixels; any bytes are
// accepted, and a paint whose colour exceeds its alpha takes the byte-by-byte road.

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scryva {

// `count` pixels of `under` composed into `out` (the same buffer, or one that does not overlap
// it): four pixels at a time in 16-bit lanes where SSE2 exists.
void NormalOverSolid(uint8_t* out, const uint8_t* under, int32_t count, const uint8_t paint[4]);
// The same, one pixel at a time: the twin the fast loop is tested against.
void NormalOverSolidScalar(uint8_t* out, const uint8_t* under, int32_t count,
                           const uint8_t paint[4]);
// One paint composed onto single pixels again and again (the edge columns of a filled
// rectangle, two on every row), in place: the 16-bit lanes are set up once, so a pixel costs
// one multiply and add in them. The bytes are NormalOverSolid's.
class NormalOverPixel {
 public:
  // A clear paint, which leaves every pixel as it is.
  NormalOverPixel() : NormalOverPixel(kClear) {}
  explicit NormalOverPixel(const uint8_t paint[4]);

  void ComposeInPlace(uint8_t* pixel) const {
#if defined(__SSE2__)
    if (packed_) {
      int32_t word;
      std::memcpy(&word, pixel, 4);
      const __m128i lanes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), _mm_setzero_si128());
      const __m128i result = _mm_mulhi_epu16(
          _mm_add_epi16(_mm_mullo_epi16(lanes, keep_), share_), _mm_set1_epi16(257));
      word = _mm_cvtsi128_si32(_mm_packus_epi16(result, result));
      std::memcpy(pixel, &word, 4);
      return;
    }
#endif
    NormalOverSolidScalar(pixel, pixel, 1, paint_);
  }

 private:
  static constexpr uint8_t kClear[4] = {0, 0, 0, 0};
  uint8_t paint_[4];
  // Every colour byte within the alpha: the lanes stay within 16 bits.
  bool packed_ = false;
#if defined(__SSE2__)
  __m128i keep_;
  __m128i share_;
#endif
};

// The paint times a coverage byte, D(c x s) per byte: what a coverage mask makes of a paint.
void ScalePaintByCoverage(const uint8_t paint[4], int32_t coverage, uint8_t out[4]);

}  // namespace scryva
