#include "raster/opaque_paint_copy.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

#include <bit>
#include <cstring>

#include "raster/composite_stage.h"
#include "raster/cpu_features.h"
#include "runtime/arena.h"

namespace scryva {

namespace {

class OpaquePaintCopyStage final : public StageHandler {
 public:
  OpaquePaintCopyStage(EntryTable& table, const PlaneTriple& paint)
      : out_(*table.Current().alpha), colour_(*paint.color) {
    output_index = table.Add(table.Current());
  }

  int32_t Run(int32_t x0, int32_t x1) override {
    if (x0 >= x1) return x1;
    CopyOpaquePixels(CursorColumnAddress(out_, x0), CursorColumnAddress(colour_, x0), x1 - x0);
    return x1;
  }

 private:
  const PlaneCursor& out_;
  const PlaneCursor& colour_;
};

}  // namespace

bool IsOpaqueFourBytePaint(const PlaneTriple* paint) {
  if (paint == nullptr || !ReadsOpaquePlane(paint->alpha) || paint->color == nullptr) {
    return false;
  }
  const PlaneSteps& c = *paint->color->steps;
  return c.first_offset == 2 && c.component_step == -1 && c.channel_count == 3 &&
         c.pixel_step == 4;
}

StageHandler* MakeOpaquePaintCopyStage(Arena& arena, EntryTable& table,
                                       const PlaneTriple& paint) {
  return arena.New<OpaquePaintCopyStage>(table, paint);
}

void CopyOpaquePixelsScalar(uint8_t* out, const uint8_t* paint, int32_t count) {
  for (int32_t i = 0; i < count; ++i, out += 4, paint += 4) {
    out[0] = paint[0];
    out[1] = paint[1];
    out[2] = paint[2];
    out[3] = 255;
  }
}

void CopyOpaquePixels(uint8_t* out, const uint8_t* paint, int32_t count) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  for (; i + 4 <= count; i += 4, out += 16, paint += 16) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(paint));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(p, alpha));
  }
#endif
  CopyOpaquePixelsScalar(out, paint, count - i);
}

int32_t LeadingBytesEqualToScalar(const uint8_t* bytes, int32_t count, uint8_t value) {
  int32_t i = 0;
  while (i < count && bytes[i] == value) ++i;
  return i;
}

int32_t LeadingBytesEqualTo(const uint8_t* bytes, int32_t count, uint8_t value) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  for (; i + 16 <= count; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const int32_t equal = _mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted));
    if (equal != 0xFFFF) return i + __builtin_ctz(static_cast<uint32_t>(~equal));
  }
#endif
  return i + LeadingBytesEqualToScalar(bytes + i, count - i, value);
}

void CopyOpaqueThreeComponentsScalar(uint8_t* out, const uint8_t* colour,
                                     int32_t component_step, int32_t pixel_step,
                                     int32_t count) {
  for (int32_t i = 0; i < count; ++i, out += 4, colour += pixel_step) {
    out[0] = colour[2 * component_step];
    out[1] = colour[component_step];
    out[2] = colour[0];
    out[3] = 255;
  }
}

namespace {

// Each pixel's word also holds the next pixel's red in its top byte, so the last pixel,
// whose word would reach past the row, is copied alone. Swapped, the word is blue, green,
// red, that red; the shift drops it for the alpha.
void CopyPackedRgbWords(uint8_t* out, const uint8_t* colour, int32_t count) {
  int32_t i = 0;
  for (; i + 1 < count; ++i, out += 4, colour += 3) {
    uint32_t word;
    std::memcpy(&word, colour, 4);
    word = (__builtin_bswap32(word) >> 8) | 0xFF000000u;
    std::memcpy(out, &word, 4);
  }
  CopyOpaqueThreeComponentsScalar(out, colour, 1, 3, count - i);
}

#if defined(__SSE2__)
// Four pixels from one 16-byte load (12 bytes used), so six must remain: each pixel's word
// is set in its own lane by byte shifts, then red and blue trade places.
void CopyPackedRgbSse2(uint8_t* out, const uint8_t* colour, int32_t count) {
  int32_t i = 0;
  const __m128i green = _mm_set1_epi32(0x0000FF00);
  const __m128i low = _mm_set1_epi32(0x000000FF);
  const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  for (; i + 6 <= count; i += 4, out += 16, colour += 12) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour));
    const __m128i words =
        _mm_unpacklo_epi64(_mm_unpacklo_epi32(v, _mm_srli_si128(v, 3)),
                           _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9)));
    const __m128i red = _mm_slli_epi32(_mm_and_si128(words, low), 16);
    const __m128i blue = _mm_and_si128(_mm_srli_epi32(words, 16), low);
    const __m128i bgra = _mm_or_si128(_mm_or_si128(_mm_and_si128(words, green), alpha),
                                      _mm_or_si128(red, blue));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bgra);
  }
  CopyPackedRgbWords(out, colour, count - i);
}

// One byte shuffle places four pixels (blue, green, red, a zero for the alpha) from a
// 16-byte load of which 12 bytes are used, so six pixels must remain, as in the SSE2 loop.
// Sixteen pixels go as three loads of 48 bytes, each shuffle reading only its own bytes.
__attribute__((target("ssse3"))) void CopyPackedRgbSsse3(uint8_t* out, const uint8_t* colour,
                                                         int32_t count) {
  int32_t i = 0;
  const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  for (; i + 16 <= count; i += 16, out += 64, colour += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + 32));
    // Pixels 4-7 start at byte 12, 8-11 at byte 24, 12-15 at byte 36.
    const __m128i p0 = a;
    const __m128i p1 = _mm_alignr_epi8(b, a, 12);
    const __m128i p2 = _mm_alignr_epi8(c, b, 8);
    const __m128i p3 = _mm_srli_si128(c, 4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_shuffle_epi8(p0, order), alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                     _mm_or_si128(_mm_shuffle_epi8(p1, order), alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                     _mm_or_si128(_mm_shuffle_epi8(p2, order), alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48),
                     _mm_or_si128(_mm_shuffle_epi8(p3, order), alpha));
  }
  for (; i + 6 <= count; i += 4, out += 16, colour += 12) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_shuffle_epi8(v, order), alpha));
  }
  CopyPackedRgbWords(out, colour, count - i);
}

#endif

}  // namespace

bool PackedRgbCopyAvailable(PackedRgbCopy loop) {
  switch (loop) {
    case PackedRgbCopy::kWords:
      return true;
#if defined(__SSE2__)
    case PackedRgbCopy::kSse2:
      return true;
    case PackedRgbCopy::kSsse3:
      return CpuHasSsse3();
#endif
    default:
      return false;
  }
}

void CopyOpaquePackedRgb(PackedRgbCopy loop, uint8_t* out, const uint8_t* colour,
                         int32_t count) {
  if (std::endian::native != std::endian::little || count <= 1 ||
      !PackedRgbCopyAvailable(loop)) {
    CopyOpaqueThreeComponentsScalar(out, colour, 1, 3, count);
    return;
  }
  switch (loop) {
#if defined(__SSE2__)
    case PackedRgbCopy::kSsse3:
      CopyPackedRgbSsse3(out, colour, count);
      return;
    case PackedRgbCopy::kSse2:
      CopyPackedRgbSse2(out, colour, count);
      return;
#endif
    default:
      CopyPackedRgbWords(out, colour, count);
      return;
  }
}

void CopyOpaqueThreeComponents(uint8_t* out, const uint8_t* colour, int32_t component_step,
                               int32_t pixel_step, int32_t count) {
  if (component_step != 1 || pixel_step != 3) {
    CopyOpaqueThreeComponentsScalar(out, colour, component_step, pixel_step, count);
    return;
  }
#if defined(__SSE2__)
  static const PackedRgbCopy fastest =
      CpuHasSsse3() ? PackedRgbCopy::kSsse3 : PackedRgbCopy::kSse2;
#else
  static const PackedRgbCopy fastest = PackedRgbCopy::kWords;
#endif
  CopyOpaquePackedRgb(fastest, out, colour, count);
}

}  // namespace scryva
