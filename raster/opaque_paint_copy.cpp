#include "raster/opaque_paint_copy.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/composite_stage.h"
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

}  // namespace scryva
