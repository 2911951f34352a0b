#include "raster/masked_paint_ops.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/arena.h"
#include "raster/byte_math.h"
#include "raster/span_painter.h"

namespace scryva {

namespace {

bool IsOneBytePlane(const PlaneCursor* c, int32_t pixel_step) {
  if (c == nullptr) return false;
  const PlaneSteps& s = *c->steps;
  return (s.channel_count == -1 || s.channel_count == 1) && s.pixel_step == pixel_step;
}

bool IsConstantInX(const PlaneCursor* c) { return c != nullptr && c->steps->pixel_step == 0; }

// A colour plane of three components (or one byte shared by all) that does not change along
// the row.
bool IsConstantColour(const PlaneCursor* c) {
  if (!IsConstantInX(c)) return false;
  const int32_t n = c->steps->channel_count;
  return n == -1 || n == 3;
}

// The one byte of a plane at column x.
uint8_t ByteAt(const PlaneCursor& c, int32_t x) {
  return CursorColumnAddress(c, x)[c.steps->first_offset];
}

// A one-byte shape-only destination: the mask row times a constant paint shape (the
// clip masks multiplied into each other).
class ConstantMaskStage final : public StageHandler {
 public:
  ConstantMaskStage(EntryTable& table, const PlaneTriple& coverage, const PlaneTriple& paint)
      : out_(*table.Current().shape), mask_(*coverage.shape), paint_(*paint.shape) {
    output_index = table.Add(table.Current());
  }

  int32_t Run(int32_t x0, int32_t x1) override {
    if (x0 >= x1) return x1;
    const int32_t q = ByteAt(paint_, x0);
    uint8_t* out = CursorColumnAddress(out_, x0) + out_.steps->first_offset;
    const uint8_t* in = CursorColumnAddress(mask_, x0) + mask_.steps->first_offset;
    for (int32_t i = 0, n = x1 - x0; i < n; ++i) {
      out[i] = static_cast<uint8_t>(Div255(in[i] * q));
    }
    return x1;
  }

 private:
  const PlaneCursor& out_;
  const PlaneCursor& mask_;
  const PlaneCursor& paint_;
};

// A paint of one colour and alpha through a one-byte coverage row into a 4-byte row with
// alpha at byte 3 and colour at bytes 2, 1, 0: the edges of every filled shape.
class ConstantPaintMaskStage final : public StageHandler {
 public:
  ConstantPaintMaskStage(EntryTable& table, const PlaneTriple& coverage,
                         const PlaneTriple& paint)
      : destination_(table.Current()), mask_(*coverage.shape), paint_(paint) {
    output_index = table.Add(table.Current());
  }

  int32_t Run(int32_t x0, int32_t x1) override {
    if (x0 >= x1) return x1;
    // The paint's bytes in the destination's order: B, G, R, alpha.
    int32_t paint[4];
    const uint8_t* colour = CursorColumnAddress(*paint_.color, x0) +
                            paint_.color->steps->first_offset;
    const int32_t step = paint_.color->steps->component_step;
    paint[0] = colour[2 * step];
    paint[1] = colour[step];
    paint[2] = colour[0];
    paint[3] = ByteAt(*paint_.alpha, x0);
    const uint8_t* in = CursorColumnAddress(mask_, x0) + mask_.steps->first_offset;
    uint8_t* out = CursorColumnAddress(*destination_.alpha, x0);
    const int32_t n = x1 - x0;
    int32_t i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: c x p <= 65,025, so D's sum and shift fit.
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    const __m128i lanes =
        _mm_set_epi16(static_cast<int16_t>(paint[3]), static_cast<int16_t>(paint[2]),
                      static_cast<int16_t>(paint[1]), static_cast<int16_t>(paint[0]),
                      static_cast<int16_t>(paint[3]), static_cast<int16_t>(paint[2]),
                      static_cast<int16_t>(paint[1]), static_cast<int16_t>(paint[0]));
    const auto times = [&](__m128i c) {
      const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, lanes), round);
      return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 4 <= n; i += 4, out += 16) {
      int32_t four;
      std::memcpy(&four, in + i, 4);
      __m128i c = _mm_cvtsi32_si128(four);
      c = _mm_unpacklo_epi8(c, c);
      c = _mm_unpacklo_epi16(c, c);  // each coverage byte four times
      const __m128i lo = times(_mm_unpacklo_epi8(c, zero));
      const __m128i hi = times(_mm_unpackhi_epi8(c, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i, out += 4) {
      const int32_t c = in[i];
      out[0] = static_cast<uint8_t>(Div255(c * paint[0]));
      out[1] = static_cast<uint8_t>(Div255(c * paint[1]));
      out[2] = static_cast<uint8_t>(Div255(c * paint[2]));
      out[3] = static_cast<uint8_t>(Div255(c * paint[3]));
    }
    return x1;
  }

 private:
  PlaneTriple destination_;
  const PlaneCursor& mask_;
  PlaneTriple paint_;
};

bool FitsConstantMask(const PlaneTriple& d, const PlaneTriple& coverage,
                      const PlaneTriple& paint) {
  return d.alpha == nullptr && d.color == nullptr && IsOneBytePlane(d.shape, 1) &&
         IsOneBytePlane(coverage.shape, 1) && IsOneBytePlane(paint.shape, 0);
}

bool FitsConstantPaintMask(const PlaneTriple& d, const PlaneTriple& coverage,
                           const PlaneTriple& paint) {
  return IsBgraDestination(d) && IsOneBytePlane(coverage.shape, 1) &&
         IsOneBytePlane(paint.alpha, 0) &&
         IsConstantColour(paint.color);
}

}  // namespace

StageHandler* CreateCoverageCompositeStage(Arena& arena, EntryTable& table,
                                           const PlaneTriple& coverage,
                                           const PlaneTriple& paint) {
  const PlaneTriple& d = table.Current();
  if (FitsConstantMask(d, coverage, paint)) {
    return arena.New<ConstantMaskStage>(table, coverage, paint);
  }
  if (FitsConstantPaintMask(d, coverage, paint)) {
    return arena.New<ConstantPaintMaskStage>(table, coverage, paint);
  }
  return MakeCompositeStage(arena, StageKind::kMaskMultiply, table, &coverage, &paint);
}

StageHandler* SelectMaskedPaintOp(Arena& arena, EntryTable& table, const PlaneTriple& coverage,
                                  const PlaneTriple& paint, const PlaneTriple& empty) {
  if (ReadsZeroPlane(coverage.shape)) return arena.New<EntryForwardStage>(table, empty);
  if (ReadsOpaquePlane(coverage.shape)) return arena.New<EntryForwardStage>(table, paint);
  return CreateCoverageCompositeStage(arena, table, coverage, paint);
}

}  // namespace scryva
