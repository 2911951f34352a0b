#include "colour/icc/clut_multilinear4.h"

#include "runtime/wrapping_int.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SCRYVA_MULTILINEAR4_AVX2 1
#endif

namespace scryva {
namespace {

Fixed Lerp(Fixed a, Fixed b, Fixed t) { return WrapAdd32(a, FixedMul(WrapSub32(b, a), t)); }

// The sixteen corners' outputs side by side, so that the outputs' lerps of one level run
// together rather than one output's chain of fifteen after another.
template <int32_t kOutputs>
void Multilinear4(const Fixed* origin, const uint32_t* corner_offset, const Fixed* fraction,
                  Fixed* out) {
  Fixed corner[8][kOutputs];
#pragma GCC unroll 8
  for (uint32_t c = 0; c < 8; ++c) {
    const Fixed* low = origin + corner_offset[2 * c];
    const Fixed* high = origin + corner_offset[2 * c + 1];
#pragma GCC unroll 4
    for (int32_t o = 0; o < kOutputs; ++o) corner[c][o] = Lerp(low[o], high[o], fraction[3]);
  }
#pragma GCC unroll 4
  for (uint32_t c = 0; c < 4; ++c) {
#pragma GCC unroll 4
    for (int32_t o = 0; o < kOutputs; ++o) corner[c][o] = Lerp(corner[2 * c][o], corner[2 * c + 1][o], fraction[2]);
  }
#pragma GCC unroll 2
  for (uint32_t c = 0; c < 2; ++c) {
#pragma GCC unroll 4
    for (int32_t o = 0; o < kOutputs; ++o) corner[c][o] = Lerp(corner[2 * c][o], corner[2 * c + 1][o], fraction[1]);
  }
#pragma GCC unroll 4
  for (int32_t o = 0; o < kOutputs; ++o) out[o] = Lerp(corner[0][o], corner[1][o], fraction[0]);
}

}  // namespace

void Multilinear4Plain(const Fixed* origin, const uint32_t* corner_offset, const Fixed* fraction,
                       int32_t outputs, Fixed* out) {
  switch (outputs) {
    case 1:
      Multilinear4<1>(origin, corner_offset, fraction, out);
      break;
    case 2:
      Multilinear4<2>(origin, corner_offset, fraction, out);
      break;
    case 3:
      Multilinear4<3>(origin, corner_offset, fraction, out);
      break;
    default:
      Multilinear4<4>(origin, corner_offset, fraction, out);
      break;
  }
}

#if defined(SCRYVA_MULTILINEAR4_AVX2)

namespace {

// a + FixedMul(b - a, t) in each 32-bit lane: the signed 64-bit products of the even and the
// odd lanes, bits 16 to 47 of each put back in its lane.
__attribute__((target("avx2"))) inline __m256i Lerp8(__m256i a, __m256i b, __m256i t) {
  const __m256i d = _mm256_sub_epi32(b, a);
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(d, t), 16);
  const __m256i odd = _mm256_slli_epi64(_mm256_mul_epi32(_mm256_srli_epi64(d, 32), t), 16);
  return _mm256_add_epi32(a, _mm256_blend_epi32(even, odd, 0xAA));
}

__attribute__((target("avx2"))) inline __m128i Lerp4(__m128i a, __m128i b, __m128i t) {
  const __m128i d = _mm_sub_epi32(b, a);
  const __m128i even = _mm_srli_epi64(_mm_mul_epi32(d, t), 16);
  const __m128i odd = _mm_slli_epi64(_mm_mul_epi32(_mm_srli_epi64(d, 32), t), 16);
  return _mm_add_epi32(a, _mm_blend_epi32(even, odd, 0xA));
}

// Corners c and e in the low and high halves; lanes past the outputs read as 0.
__attribute__((target("avx2"))) inline __m256i LoadCorners(const Fixed* origin, const uint32_t* corner_offset,
                                                           uint32_t c, uint32_t e, __m128i mask) {
  const __m128i low = _mm_maskload_epi32(origin + corner_offset[c], mask);
  const __m128i high = _mm_maskload_epi32(origin + corner_offset[e], mask);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

}  // namespace

__attribute__((target("avx2"))) void Multilinear4Avx2(const Fixed* origin, const uint32_t* corner_offset,
                                                      const Fixed* fraction, int32_t outputs, Fixed* out) {
  const __m128i mask = _mm_cmpgt_epi32(_mm_set1_epi32(outputs), _mm_setr_epi32(0, 1, 2, 3));
  // Corner c has input j's step when bit 3 - j of c is set. The first level's results come
  // out as (0 2), (1 3), (4 6), (5 7), so that each next lerp finds its two operands in the
  // same halves of two registers.
  const __m256i f3 = _mm256_set1_epi32(fraction[3]);
  const __m256i a0 = Lerp8(LoadCorners(origin, corner_offset, 0, 4, mask), LoadCorners(origin, corner_offset, 1, 5, mask), f3);
  const __m256i a1 = Lerp8(LoadCorners(origin, corner_offset, 2, 6, mask), LoadCorners(origin, corner_offset, 3, 7, mask), f3);
  const __m256i a2 = Lerp8(LoadCorners(origin, corner_offset, 8, 12, mask), LoadCorners(origin, corner_offset, 9, 13, mask), f3);
  const __m256i a3 = Lerp8(LoadCorners(origin, corner_offset, 10, 14, mask), LoadCorners(origin, corner_offset, 11, 15, mask), f3);
  const __m256i f2 = _mm256_set1_epi32(fraction[2]);
  const __m256i b0 = Lerp8(a0, a1, f2);
  const __m256i b1 = Lerp8(a2, a3, f2);
  // b0 holds the second level's results 0 and 1, b1 2 and 3: the third level lerps 0 with 1
  // and 2 with 3, so the halves cross.
  const __m256i f1 = _mm256_set1_epi32(fraction[1]);
  const __m256i c = Lerp8(_mm256_permute2x128_si256(b0, b1, 0x20), _mm256_permute2x128_si256(b0, b1, 0x31), f1);
  const __m128i result = Lerp4(_mm256_castsi256_si128(c), _mm256_extracti128_si256(c, 1), _mm_set1_epi32(fraction[0]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
}

bool Multilinear4HasAvx2Form() { return true; }

#else

void Multilinear4Avx2(const Fixed* origin, const uint32_t* corner_offset, const Fixed* fraction,
                      int32_t outputs, Fixed* out) {
  Multilinear4Plain(origin, corner_offset, fraction, outputs, out);
}

bool Multilinear4HasAvx2Form() { return false; }

#endif

}  // namespace scryva
