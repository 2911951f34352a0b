#include "raster/composite_stage.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/arena.h"
#include "raster/blend_formulas.h"
#include "raster/blend_lanes.h"
#include "raster/byte_math.h"
#include "raster/normal_over_spans.h"
#include "raster/opaque_paint_copy.h"

namespace scryva {

EntryTable::EntryTable(Arena& arena, const PlaneTriple& destination, int32_t capacity)
    : arena_(arena), current_(destination), capacity_(std::max(capacity, 1)) {
  entries_ = static_cast<PlaneTriple*>(arena_.Allocate(sizeof(PlaneTriple) * capacity_));
}

int32_t EntryTable::Add(const PlaneTriple& triple) {
  if (count_ == capacity_) {
    const int32_t grown = capacity_ * 2;
    auto* fresh = static_cast<PlaneTriple*>(arena_.Allocate(sizeof(PlaneTriple) * grown));
    std::memcpy(fresh, entries_, sizeof(PlaneTriple) * count_);
    entries_ = fresh;
    capacity_ = grown;
  }
  entries_[count_] = triple;
  return count_++;
}

namespace {

// An input plane from a column on: an absent plane reads the zero byte.
struct PlaneIn {
  const uint8_t* at = &kZeroByte;
  int32_t component_step = 0;
  int32_t pixel_step = 0;

  int32_t Get(int32_t k) const { return at[k * component_step]; }
};

PlaneIn ReadFrom(const PlaneCursor* cursor, int32_t x) {
  if (cursor == nullptr) return {};
  const PlaneSteps& s = *cursor->steps;
  return {CursorColumnAddress(*cursor, x) + s.first_offset, s.component_step, s.pixel_step};
}

struct PlaneOut {
  uint8_t* at = nullptr;
  int32_t component_step = 0;
  int32_t pixel_step = 0;
  int32_t count = 0;
};

PlaneOut WriteTo(const PlaneCursor* cursor, int32_t x) {
  if (cursor == nullptr) return {};
  const PlaneSteps& s = *cursor->steps;
  return {CursorColumnAddress(*cursor, x) + s.first_offset, s.component_step, s.pixel_step,
          s.channel_count < 0 ? 1 : s.channel_count};
}

// The input bytes of one component of one column; read only where an operation asks.
struct Pixel {
  const PlaneIn* in;  // a0, a1, a2, b0, b1, b2, e0, e1, e2
  int32_t k;
  int32_t a0() const { return in[0].Get(k); }
  int32_t ab() const { return in[1].Get(k); }
  int32_t cb() const { return in[2].Get(k); }
  int32_t b0() const { return in[3].Get(k); }
  int32_t as() const { return in[4].Get(k); }
  int32_t cs() const { return in[5].Get(k); }
  int32_t e0() const { return in[6].Get(k); }
  int32_t e1() const { return in[7].Get(k); }
  int32_t e2() const { return in[8].Get(k); }
};

// The same for pixels whose colour is three components stored in reverse (component k at
// -k from the first) and whose shape and alpha are one byte: the page and row buffers.
struct QuadPixel {
  const uint8_t* const* at;  // a0, a1, a2, b0, b1, b2, e0, e1, e2
  int32_t k;
  int32_t a0() const { return at[0][0]; }
  int32_t ab() const { return at[1][0]; }
  int32_t cb() const { return at[2][-k]; }
  int32_t b0() const { return at[3][0]; }
  int32_t as() const { return at[4][0]; }
  int32_t cs() const { return at[5][-k]; }
  int32_t e0() const { return at[6][0]; }
  int32_t e1() const { return at[7][0]; }
  int32_t e2() const { return at[8][-k]; }
};

bool IsOneByte(const PlaneCursor* c) {
  return c == nullptr || c->steps->channel_count == -1 || c->steps->channel_count == 1;
}

bool IsReversedThree(const PlaneCursor* c) {
  return c != nullptr && c->steps->channel_count == 3 && c->steps->component_step == -1;
}

// Inputs and destination all in the quad form (the destination without shape).
bool AllQuad(const PlaneTriple& d, const PlaneTriple* a, const PlaneTriple* b,
             const PlaneTriple* e) {
  if (d.shape != nullptr || d.alpha == nullptr || !IsOneByte(d.alpha) ||
      !IsReversedThree(d.color)) {
    return false;
  }
  for (const PlaneTriple* t : {a, b, e}) {
    if (t == nullptr) continue;
    if (!IsOneByte(t->shape) || !IsOneByte(t->alpha) || !IsReversedThree(t->color)) {
      return false;
    }
  }
  return true;
}

struct MaskMultiplyOp {
  template <class P>
  static int32_t Shape(const P& p) { return Div255(p.a0() * p.b0()); }
  template <class P>
  static int32_t Alpha(const P& p) { return Div255(p.a0() * p.as()); }
  template <class P>
  static int32_t Color(const P& p) { return Div255(p.a0() * p.cs()); }
};
struct MaskUnionOp {
  template <class P>
  static int32_t Shape(const P& p) { return Union255(p.a0(), p.b0()); }
  template <class P>
  static int32_t Alpha(const P& p) { return Union255(p.a0(), p.as()); }
  template <class P>
  static int32_t Color(const P& p) { return Union255(p.a0(), p.cs()); }
};
template <class P>
int32_t Over(const P& p) { return Div255(p.cs() * 255 + (255 - p.as()) * p.cb()); }
struct NormalOp {
  template <class P>
  static int32_t Shape(const P& p) { return Union255(p.a0(), p.b0()); }
  template <class P>
  static int32_t Alpha(const P& p) { return Union255(p.ab(), p.as()); }
  template <class P>
  static int32_t Color(const P& p) { return Over(p); }
};
struct SourceOverColourOp {
  template <class P>
  static int32_t Shape(const P& p) { return p.b0(); }
  template <class P>
  static int32_t Alpha(const P& p) { return p.as(); }
  template <class P>
  static int32_t Color(const P& p) { return Over(p); }
};
struct ShapeAlphaUnionOp {
  template <class P>
  static int32_t Shape(const P& p) { return Union255(p.a0(), p.b0()); }
  template <class P>
  static int32_t Alpha(const P& p) { return Union255(p.ab(), p.as()); }
  template <class P>
  static int32_t Color(const P& p) { return p.cs(); }
};
struct AlphaUnionOp {
  template <class P>
  static int32_t Shape(const P& p) { return p.b0(); }
  template <class P>
  static int32_t Alpha(const P& p) { return Union255(p.ab(), p.as()); }
  template <class P>
  static int32_t Color(const P& p) { return p.cs(); }
};
struct BackdropRemovalOp {
  template <class P>
  static int32_t Shape(const P& p) { return p.b0(); }
  template <class P>
  static int32_t Alpha(const P& p) { return Union255(p.ab(), p.as()); }
  // The backdrop's share that the combined alpha r leaves uncovered is taken out, and the
  // result clamped into [0, r] so that it is premultiplied again.
  template <class P>
  static int32_t Color(const P& p) {
    const int32_t r = Union255(p.ab(), p.as());
    const int32_t t = Div255((255 - r) * p.cb());
    const int32_t cs = p.cs();
    return cs >= t ? std::min(r, cs - t) : 0;
  }
};
struct MaskLerpOp {
  template <class P>
  static int32_t Shape(const P& p) { return Lerp255(p.b0(), p.e0(), p.a0()); }
  template <class P>
  static int32_t Alpha(const P& p) { return Lerp255(p.as(), p.e1(), p.a0()); }
  template <class P>
  static int32_t Color(const P& p) { return Lerp255(p.cs(), p.e2(), p.a0()); }
};
struct ShapeAlphaLerpOp {
  template <class P>
  static int32_t Shape(const P& p) { return Lerp255(p.b0(), p.e0(), p.a0()); }
  template <class P>
  static int32_t Alpha(const P& p) { return Lerp255(p.as(), p.e1(), p.ab()); }
  template <class P>
  static int32_t Color(const P& p) { return Lerp255(p.cs(), p.e2(), p.ab()); }
};
template <BlendFunction F>
struct BlendOp {
  template <class P>
  static int32_t Shape(const P& p) { return p.b0(); }
  template <class P>
  static int32_t Alpha(const P& p) { return p.as(); }
  template <class P>
  static int32_t Color(const P& p) { return F(p.ab(), p.cb(), p.as(), p.cs()); }
};

// One class per operation: the operation is inlined into the column loop.
template <class Op>
class OpStage final : public StageHandler {
 public:
  OpStage(EntryTable& table, const PlaneTriple* a, const PlaneTriple* b, const PlaneTriple* e)
      : destination_(table.Current()), a_(a), b_(b), e_(e) {
    output_index = table.Add(table.Current());
    quad_ = AllQuad(destination_, a_, b_, e_);
  }

  int32_t Run(int32_t x0, int32_t x1) override {
    if (x0 >= x1) return x1;
    if (quad_) return RunQuad(x0, x1);
    PlaneOut d[3] = {WriteTo(destination_.shape, x0), WriteTo(destination_.alpha, x0),
                     WriteTo(destination_.color, x0)};
    PlaneIn in[9];
    const PlaneTriple* inputs[3] = {a_, b_, e_};
    for (int i = 0; i < 3; ++i) {
      if (inputs[i] == nullptr) continue;
      in[3 * i] = ReadFrom(inputs[i]->shape, x0);
      in[3 * i + 1] = ReadFrom(inputs[i]->alpha, x0);
      in[3 * i + 2] = ReadFrom(inputs[i]->color, x0);
    }
    for (int32_t x = x0; x < x1; ++x) {
      for (int32_t k = 0; k < d[0].count; ++k) {
        d[0].at[k * d[0].component_step] = static_cast<uint8_t>(Op::Shape(Pixel{in, k}));
      }
      for (int32_t k = 0; k < d[1].count; ++k) {
        d[1].at[k * d[1].component_step] = static_cast<uint8_t>(Op::Alpha(Pixel{in, k}));
      }
      for (int32_t k = 0; k < d[2].count; ++k) {
        d[2].at[k * d[2].component_step] = static_cast<uint8_t>(Op::Color(Pixel{in, k}));
      }
      for (PlaneOut& out : d) out.at += out.pixel_step;
      for (PlaneIn& input : in) input.at += input.pixel_step;
    }
    return x1;
  }

 private:
  int32_t RunQuad(int32_t x0, int32_t x1) {
    const PlaneIn alpha_out = ReadFrom(destination_.alpha, x0);
    const PlaneIn colour_out = ReadFrom(destination_.color, x0);
    uint8_t* alpha = const_cast<uint8_t*>(alpha_out.at);
    uint8_t* colour = const_cast<uint8_t*>(colour_out.at);
    const uint8_t* at[9];
    int32_t steps[9];
    const PlaneTriple* inputs[3] = {a_, b_, e_};
    for (int i = 0; i < 9; ++i) {
      const PlaneTriple* t = inputs[i / 3];
      const PlaneCursor* c = t == nullptr ? nullptr
                             : i % 3 == 0 ? t->shape
                             : i % 3 == 1 ? t->alpha
                                          : t->color;
      const PlaneIn in = ReadFrom(c, x0);
      at[i] = in.at;
      steps[i] = in.pixel_step;
    }
    for (int32_t x = x0; x < x1; ++x) {
      *alpha = static_cast<uint8_t>(Op::Alpha(QuadPixel{at, 0}));
      colour[0] = static_cast<uint8_t>(Op::Color(QuadPixel{at, 0}));
      colour[-1] = static_cast<uint8_t>(Op::Color(QuadPixel{at, 1}));
      colour[-2] = static_cast<uint8_t>(Op::Color(QuadPixel{at, 2}));
      alpha += alpha_out.pixel_step;
      colour += colour_out.pixel_step;
      for (int i = 0; i < 9; ++i) at[i] += steps[i];
    }
    return x1;
  }

  bool quad_ = false;
  PlaneTriple destination_;
  const PlaneTriple* a_;
  const PlaneTriple* b_;
  const PlaneTriple* e_;
};

// Alpha at byte 3 and colour at bytes 2, 1, 0 of 4-byte pixels of one buffer.
bool IsFourBytePixel(const PlaneTriple* t) {
  if (t == nullptr || t->alpha == nullptr || t->color == nullptr) return false;
  const PlaneSteps& a = *t->alpha->steps;
  const PlaneSteps& c = *t->color->steps;
  return t->alpha->data == t->color->data && a.first_offset == 3 && a.pixel_step == 4 &&
         (a.channel_count == -1 || a.channel_count == 1) && c.first_offset == 2 &&
         c.component_step == -1 && c.channel_count == 3 && c.pixel_step == 4;
}

// One alpha byte and three colour components (or one shared byte) that stay the same along
// the row.
bool IsConstantPixel(const PlaneTriple* t) {
  if (t == nullptr || t->alpha == nullptr || t->color == nullptr) return false;
  const PlaneSteps& a = *t->alpha->steps;
  const PlaneSteps& c = *t->color->steps;
  return a.pixel_step == 0 && (a.channel_count == -1 || a.channel_count == 1) &&
         c.pixel_step == 0 && (c.channel_count == -1 || c.channel_count == 3);
}

// Normal for the layouts of every paint into the page or a group without shape: 4-byte
// pixels under and out (possibly the same buffer: each pixel is read before it is written),
// and the paint either one constant pixel (the inside of a fill) or 4-byte pixels (edges,
// blended paints). Alpha is the union, which is the colour formula with the paint's alpha as
// colour and the backdrop's alpha as backdrop colour, so all four bytes take one formula.
class NormalFourByteStage final : public StageHandler {
 public:
  NormalFourByteStage(EntryTable& table, const PlaneTriple& a, const PlaneTriple& b,
                      bool constant_paint)
      : out_(*table.Current().alpha), under_(*a.alpha), paint_(b), constant_(constant_paint) {
    output_index = table.Add(table.Current());
  }

#if defined(__SSE2__)
  // A paint of 4-byte pixels four at a time in 16-bit lanes, while every colour byte of the
  // four is at most its alpha: then s x 255 + (255 - alpha) x under + 128 <= 65,153 and D's
  // sum and shift fit. Answers the pixels done; the scalar loop takes the rest.
  static int32_t RunPixelsFour(uint8_t* out, const uint8_t* under, const uint8_t* paint,
                               int32_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i round = _mm_set1_epi16(128);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4, out += 16, under += 16, paint += 16) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(paint));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under));
      const __m128i s_lo = _mm_unpacklo_epi8(s, zero);
      const __m128i s_hi = _mm_unpackhi_epi8(s, zero);
      const __m128i a_lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_lo, 0xFF), 0xFF);
      const __m128i a_hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_hi, 0xFF), 0xFF);
      const __m128i above =
          _mm_or_si128(_mm_cmpgt_epi16(s_lo, a_lo), _mm_cmpgt_epi16(s_hi, a_hi));
      if (_mm_movemask_epi8(above) != 0) break;
      const auto over = [&](__m128i sv, __m128i av, __m128i bv) {
        const __m128i t = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(sv, full), _mm_mullo_epi16(_mm_sub_epi16(full, av), bv)),
            round);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
      };
      const __m128i lo = over(s_lo, a_lo, _mm_unpacklo_epi8(b, zero));
      const __m128i hi = over(s_hi, a_hi, _mm_unpackhi_epi8(b, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
    }
    return i;
  }
#endif

  int32_t Run(int32_t x0, int32_t x1) override {
    if (x0 >= x1) return x1;
    uint8_t* out = CursorColumnAddress(out_, x0);
    const uint8_t* under = CursorColumnAddress(under_, x0);
    const int32_t n = x1 - x0;
    if (constant_) {
      const PlaneCursor& c = *paint_.color;
      const uint8_t* colour = CursorColumnAddress(c, x0) + c.steps->first_offset;
      const int32_t step = c.steps->component_step;
      const int32_t alpha =
          CursorColumnAddress(*paint_.alpha, x0)[paint_.alpha->steps->first_offset];
      const uint8_t pixel[4] = {colour[2 * step], colour[step], colour[0],
                                static_cast<uint8_t>(alpha)};
      NormalOverSolid(out, under, n, pixel);
      return x1;
    }
    const uint8_t* paint = CursorColumnAddress(*paint_.alpha, x0);
    int32_t i = 0;
#if defined(__SSE2__)
    i = RunPixelsFour(out, under, paint, n);
    out += 4 * i;
    under += 4 * i;
    paint += 4 * i;
#endif
    for (; i < n; ++i, out += 4, under += 4, paint += 4) {
      const int32_t alpha = paint[3];
      const int32_t keep = 255 - alpha;
      if (keep == 0) {
        std::memcpy(out, paint, 4);
        continue;
      }
      const int32_t b0 = under[0], b1 = under[1], b2 = under[2], b3 = under[3];
      out[0] = static_cast<uint8_t>(Div255(paint[0] * 255 + keep * b0));
      out[1] = static_cast<uint8_t>(Div255(paint[1] * 255 + keep * b1));
      out[2] = static_cast<uint8_t>(Div255(paint[2] * 255 + keep * b2));
      out[3] = static_cast<uint8_t>(Div255(alpha * 255 + keep * b3));
    }
    return x1;
  }

 private:
  const PlaneCursor& out_;
  const PlaneCursor& under_;
  PlaneTriple paint_;
  bool constant_;
};

// A paint of one alpha byte per pixel (or one for the row) and three colour components in
// their own plane in any order and step: an image's sampled row with its coverage.
bool IsPlanarThreeComponentPaint(const PlaneTriple* t) {
  if (t == nullptr || t->alpha == nullptr || t->color == nullptr) return false;
  const PlaneSteps& a = *t->alpha->steps;
  const PlaneSteps& c = *t->color->steps;
  return (a.channel_count == -1 || a.channel_count == 1) && c.channel_count == 3 &&
         c.pixel_step != 0;
}

// Normal of such a paint over 4-byte pixels into 4-byte pixels (the page or a group without
// shape), with the bytes of the plain formulas: colour s x 255 + (255 - alpha) x under and
// the alpha union, each divided by 255 with rounding. An opaque pixel is its own colour and
// a clear one leaves the pixel under it, which the formulas give as well.
class NormalPlanarPaintStage final : public StageHandler {
 public:
  NormalPlanarPaintStage(EntryTable& table, const PlaneTriple& a, const PlaneTriple& b)
      : out_(*table.Current().alpha), under_(*a.alpha), paint_(b) {
    output_index = table.Add(table.Current());
  }

  int32_t Run(int32_t x0, int32_t x1) override {
    if (x0 >= x1) return x1;
    uint8_t* out = CursorColumnAddress(out_, x0);
    const uint8_t* under = CursorColumnAddress(under_, x0);
    const PlaneCursor& ac = *paint_.alpha;
    const uint8_t* alpha = CursorColumnAddress(ac, x0) + ac.steps->first_offset;
    const int32_t alpha_step = ac.steps->pixel_step;
    const PlaneCursor& cc = *paint_.color;
    const uint8_t* colour = CursorColumnAddress(cc, x0) + cc.steps->first_offset;
    const int32_t k1 = cc.steps->component_step;
    const int32_t k2 = 2 * k1;
    const int32_t colour_step = cc.steps->pixel_step;
    const int32_t n = x1 - x0;
    if (alpha_step == 0) {
      // One alpha for the row: wholly opaque, or every pixel composed.
      if (*alpha == 255) {
        CopyOpaqueThreeComponents(out, colour, k1, colour_step, n);
        return x1;
      }
    }
    for (int32_t i = 0; i < n;
         ++i, out += 4, under += 4, alpha += alpha_step, colour += colour_step) {
      const int32_t as = *alpha;
      if (as == 255) {
        // An opaque run (most of an image's row) hides what lies under it.
        const int32_t run = alpha_step == 1 ? LeadingOpaqueBytes(alpha, n - i) : 1;
        CopyOpaqueThreeComponents(out, colour, k1, colour_step, run);
        out += 4 * (run - 1);
        under += 4 * (run - 1);
        alpha += alpha_step * (run - 1);
        colour += colour_step * (run - 1);
        i += run - 1;
        continue;
      }
      if (as == 0 && alpha_step == 1) {
        // A clear run (the page around a turned image) leaves what lies under it, as the
        // formulas do where the premultiplied colour is 0 as well; a pixel whose colour is not
        // goes through them.
        const int32_t clear = LeadingClearBytes(alpha, n - i);
        int32_t run = 0;
        for (const uint8_t* c = colour; run < clear && (c[0] | c[k1] | c[k2]) == 0;
             c += colour_step) {
          ++run;
        }
        if (run > 0) {
          if (out != under) std::memmove(out, under, 4 * static_cast<size_t>(run));
          out += 4 * (run - 1);
          under += 4 * (run - 1);
          alpha += run - 1;
          colour += colour_step * (run - 1);
          i += run - 1;
          continue;
        }
      }
      const int32_t keep = 255 - as;
      const int32_t b0 = under[0], b1 = under[1], b2 = under[2], b3 = under[3];
      out[0] = static_cast<uint8_t>(Div255(colour[k2] * 255 + keep * b0));
      out[1] = static_cast<uint8_t>(Div255(colour[k1] * 255 + keep * b1));
      out[2] = static_cast<uint8_t>(Div255(colour[0] * 255 + keep * b2));
      out[3] = static_cast<uint8_t>(255 - Div255(keep * (255 - b3)));
    }
    return x1;
  }

 private:
  const PlaneCursor& out_;
  const PlaneCursor& under_;
  PlaneTriple paint_;
};

StageHandler* MakeNormal(Arena& arena, EntryTable& table, const PlaneTriple* a,
                         const PlaneTriple* b, const PlaneTriple* e) {
  const PlaneTriple& d = table.Current();
  if (d.shape == nullptr && IsFourBytePixel(&d) && IsFourBytePixel(a)) {
    if (IsConstantPixel(b)) return arena.New<NormalFourByteStage>(table, *a, *b, true);
    if (IsFourBytePixel(b)) return arena.New<NormalFourByteStage>(table, *a, *b, false);
    if (IsOpaqueFourBytePaint(b)) return MakeOpaquePaintCopyStage(arena, table, *b);
    if (IsPlanarThreeComponentPaint(b)) {
      return arena.New<NormalPlanarPaintStage>(table, *a, *b);
    }
  }
  return arena.New<OpStage<NormalOp>>(table, a, b, e);
}

// The bytes B, G, R, alpha of a pixel that is constant along the row (the white page, a
// fill's colour) read once per run.
struct FourBytes {
  int32_t v[4];
};

FourBytes ConstantPixelBytes(const PlaneTriple& t, int32_t x) {
  const PlaneCursor& c = *t.color;
  const uint8_t* colour = CursorColumnAddress(c, x) + c.steps->first_offset;
  const int32_t step = c.steps->component_step;
  return {{colour[2 * step], colour[step], colour[0],
           CursorColumnAddress(*t.alpha, x)[t.alpha->steps->first_offset]}};
}

// Backdrop removal for 4-byte pixels: the group B (4-byte pixels) with the share of the
// backdrop A (4-byte pixels, or one constant pixel such as the white page) that the united
// alpha leaves uncovered taken out, into a 4-byte row. The united alpha is worked out once a
// pixel instead of once a component.
template <bool kConstantBackdrop>
class BackdropRemovalFourByteStage final : public StageHandler {
 public:
  BackdropRemovalFourByteStage(EntryTable& table, const PlaneTriple& a, const PlaneTriple& b)
      : out_(*table.Current().alpha), backdrop_(a), group_(*b.alpha) {
    output_index = table.Add(table.Current());
  }

  int32_t Run(int32_t x0, int32_t x1) override {
    if (x0 >= x1) return x1;
    uint8_t* out = CursorColumnAddress(out_, x0);
    const uint8_t* group = CursorColumnAddress(group_, x0);
    const uint8_t* under = CursorColumnAddress(*backdrop_.alpha, x0);
    FourBytes fixed{};
    int32_t i = 0;
    const int32_t n = x1 - x0;
    if (kConstantBackdrop) {
      fixed = ConstantPixelBytes(backdrop_, x0);
#if defined(__SSE2__)
      i = RunConstantFourPixels(out, group, n, fixed);
      out += 4 * i;
      group += 4 * i;
#endif
    }
    for (; i < n; ++i, out += 4, group += 4) {
      FourBytes b = fixed;
      if (!kConstantBackdrop) {
        b = {{under[0], under[1], under[2], under[3]}};
        under += 4;
      }
      const int32_t g0 = group[0], g1 = group[1], g2 = group[2], g3 = group[3];
      const int32_t united = Union255(b.v[3], g3);
      const int32_t uncovered = 255 - united;
      const uint8_t result[4] = {Remove(g0, Div255(uncovered * b.v[0]), united),
                                 Remove(g1, Div255(uncovered * b.v[1]), united),
                                 Remove(g2, Div255(uncovered * b.v[2]), united),
                                 static_cast<uint8_t>(united)};
      std::memcpy(out, result, 4);
    }
    return x1;
  }

 private:
#if defined(__SSE2__)
  // Div255 of 16-bit lanes holding t + 128 <= 65,153.
  static __m128i Div255Lanes(__m128i t) {
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  }

  // Four pixels at a time over a constant backdrop, in 16-bit lanes (B, G, R, alpha per
  // pixel); answers the pixels done. The uncovered share is D((255 - ab)(255 - as)), the
  // united alpha 255 less it.
  static int32_t RunConstantFourPixels(uint8_t* out, const uint8_t* group, int32_t n,
                                       const FourBytes& b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i round = _mm_set1_epi16(128);
    const __m128i backdrop_clear = _mm_set1_epi16(static_cast<int16_t>(255 - b.v[3]));
    const __m128i backdrop = _mm_set_epi16(0, static_cast<int16_t>(b.v[2]),
                                           static_cast<int16_t>(b.v[1]),
                                           static_cast<int16_t>(b.v[0]), 0,
                                           static_cast<int16_t>(b.v[2]),
                                           static_cast<int16_t>(b.v[1]),
                                           static_cast<int16_t>(b.v[0]));
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const auto half = [&](__m128i g) {
      const __m128i ga = _mm_shufflehi_epi16(_mm_shufflelo_epi16(g, 0xFF), 0xFF);
      const __m128i uncovered = Div255Lanes(
          _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, ga), backdrop_clear), round));
      const __m128i united = _mm_sub_epi16(full, uncovered);
      const __m128i taken =
          Div255Lanes(_mm_add_epi16(_mm_mullo_epi16(uncovered, backdrop), round));
      const __m128i colour =
          _mm_max_epi16(zero, _mm_min_epi16(united, _mm_sub_epi16(g, taken)));
      return _mm_or_si128(_mm_and_si128(alpha_lanes, united),
                          _mm_andnot_si128(alpha_lanes, colour));
    };
    int32_t i = 0;
    for (; i + 4 <= n; i += 4, out += 16, group += 16) {
      const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group));
      const __m128i lo = half(_mm_unpacklo_epi8(g, zero));
      const __m128i hi = half(_mm_unpackhi_epi8(g, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
    }
    return i;
  }
#endif

  // The colour less the taken share, clamped into [0, united]; without a branch, since
  // whether a share exceeds the colour changes from pixel to pixel.
  static uint8_t Remove(int32_t colour, int32_t taken, int32_t united) {
    return static_cast<uint8_t>(std::max(0, std::min(united, colour - taken)));
  }

  const PlaneCursor& out_;
  PlaneTriple backdrop_;
  const PlaneCursor& group_;
};

StageHandler* MakeBackdropRemoval(Arena& arena, EntryTable& table, const PlaneTriple* a,
                                  const PlaneTriple* b, const PlaneTriple* e) {
  const PlaneTriple& d = table.Current();
  if (d.shape == nullptr && IsFourBytePixel(&d) && IsFourBytePixel(b)) {
    if (IsConstantPixel(a)) return arena.New<BackdropRemovalFourByteStage<true>>(table, *a, *b);
    if (IsFourBytePixel(a)) return arena.New<BackdropRemovalFourByteStage<false>>(table, *a, *b);
  }
  return arena.New<OpStage<BackdropRemovalOp>>(table, a, b, e);
}

// The SSE2 lane form of a blend function, where one exists. Keyed by specialisation rather
// than by comparing function pointers: a pointer comparison is not a constant expression for
// g++ when the sanitizers instrument the functions.
template <BlendFunction F>
inline constexpr std::optional<BlendLaneTerm> kLaneTermOf = std::nullopt;
template <>
inline constexpr std::optional<BlendLaneTerm> kLaneTermOf<&blend::Darken> = BlendLaneTerm::kDarken;
template <>
inline constexpr std::optional<BlendLaneTerm> kLaneTermOf<&blend::Lighten> =
    BlendLaneTerm::kLighten;
template <>
inline constexpr std::optional<BlendLaneTerm> kLaneTermOf<&blend::Difference> =
    BlendLaneTerm::kDifference;
template <>
inline constexpr std::optional<BlendLaneTerm> kLaneTermOf<&blend::Exclusion> =
    BlendLaneTerm::kExclusion;
template <>
inline constexpr std::optional<BlendLaneTerm> kLaneTermOf<&blend::Overlay> =
    BlendLaneTerm::kOverlay;
template <>
inline constexpr std::optional<BlendLaneTerm> kLaneTermOf<&blend::HardLight> =
    BlendLaneTerm::kHardLight;

// A blend function over 4-byte pixels: the backdrop A's pixels (the blending backdrop row),
// the paint B's pixels or one constant pixel (the inside of a fill), into a 4-byte row; the
// paint's alpha is kept.
template <BlendFunction F, bool kConstantPaint>
class BlendFourByteStage final : public StageHandler {
 public:
  BlendFourByteStage(EntryTable& table, const PlaneTriple& a, const PlaneTriple& b)
      : out_(*table.Current().alpha), backdrop_(*a.alpha), paint_(b) {
    output_index = table.Add(table.Current());
  }

  int32_t Run(int32_t x0, int32_t x1) override {
    if (x0 >= x1) return x1;
    uint8_t* out = CursorColumnAddress(out_, x0);
    const uint8_t* under = CursorColumnAddress(backdrop_, x0);
    const uint8_t* paint = CursorColumnAddress(*paint_.alpha, x0);
    FourBytes fixed{};
    int32_t i = 0;
    const int32_t n = x1 - x0;
    if constexpr (kConstantPaint) {
      fixed = ConstantPixelBytes(paint_, x0);
      if constexpr (kLaneTermOf<F>.has_value()) {
        i = BlendConstantPaintFourPixels(*kLaneTermOf<F>, out, under, n, fixed.v);
      }
      out += 4 * i;
      under += 4 * i;
    }
    for (; i < n; ++i, out += 4, under += 4) {
      FourBytes s = fixed;
      if (!kConstantPaint) {
        s = {{paint[0], paint[1], paint[2], paint[3]}};
        paint += 4;
      }
      const int32_t ab = under[3];
      const uint8_t result[4] = {static_cast<uint8_t>(F(ab, under[0], s.v[3], s.v[0])),
                                 static_cast<uint8_t>(F(ab, under[1], s.v[3], s.v[1])),
                                 static_cast<uint8_t>(F(ab, under[2], s.v[3], s.v[2])),
                                 static_cast<uint8_t>(s.v[3])};
      std::memcpy(out, result, 4);
    }
    return x1;
  }

 private:
  const PlaneCursor& out_;
  const PlaneCursor& backdrop_;
  PlaneTriple paint_;
};

// Soft light over 4-byte pixels as BlendFourByteStage<SoftLight> computes it, with the square
// roots of the 256 backdrop colours kept as they are first needed: the root is the costly
// step, and one fill meets few colours. Under one paint colour the lanes take all but the
// row's last n % 4 pixels.
template <bool kConstantPaint>
class SoftLightFourByteStage final : public StageHandler {
 public:
  SoftLightFourByteStage(EntryTable& table, const PlaneTriple& a, const PlaneTriple& b)
      : out_(*table.Current().alpha), backdrop_(*a.alpha), paint_(b) {
    output_index = table.Add(table.Current());
    std::fill(std::begin(roots_), std::end(roots_), kUnknown);
  }

  int32_t Run(int32_t x0, int32_t x1) override {
    if (x0 >= x1) return x1;
    uint8_t* out = CursorColumnAddress(out_, x0);
    const uint8_t* under = CursorColumnAddress(backdrop_, x0);
    const uint8_t* paint = CursorColumnAddress(*paint_.alpha, x0);
    FourBytes fixed{};
    int32_t i = 0;
    const int32_t n = x1 - x0;
    if constexpr (kConstantPaint) {
      fixed = ConstantPixelBytes(paint_, x0);
      i = BlendConstantPaintFourPixels(BlendLaneTerm::kSoftLight, out, under, n, fixed.v);
      out += 4 * i;
      under += 4 * i;
    }
    const auto root = [this](int32_t q) {
      uint16_t& known = roots_[q & 0xFF];
      if (known == kUnknown) known = static_cast<uint16_t>(blend::SoftLightRoot(q));
      return static_cast<int32_t>(known);
    };
    for (; i < n; ++i, out += 4, under += 4) {
      FourBytes s = fixed;
      if (!kConstantPaint) {
        s = {{paint[0], paint[1], paint[2], paint[3]}};
        paint += 4;
      }
      const int32_t ab = under[3];
      uint8_t result[4];
      for (int k = 0; k < 3; ++k) {
        result[k] = static_cast<uint8_t>(blend::Finish(
            blend::SoftLightTermWith(ab, under[k], s.v[3], s.v[k], root), ab, s.v[k]));
      }
      result[3] = static_cast<uint8_t>(s.v[3]);
      std::memcpy(out, result, 4);
    }
    return x1;
  }

 private:
  static constexpr uint16_t kUnknown = 0xFFFF;

  const PlaneCursor& out_;
  const PlaneCursor& backdrop_;
  PlaneTriple paint_;
  uint16_t roots_[256];
};

template <class Op>
StageHandler* Make(Arena& arena, EntryTable& table, const PlaneTriple* a, const PlaneTriple* b,
                   const PlaneTriple* e) {
  return arena.New<OpStage<Op>>(table, a, b, e);
}

template <BlendFunction F>
StageHandler* MakeBlendOf(Arena& arena, EntryTable& table, const PlaneTriple* a,
                          const PlaneTriple* b) {
  const PlaneTriple& d = table.Current();
  if (d.shape == nullptr && IsFourBytePixel(&d) && IsFourBytePixel(a)) {
    if (IsConstantPixel(b)) return arena.New<BlendFourByteStage<F, true>>(table, *a, *b);
    if (IsFourBytePixel(b)) return arena.New<BlendFourByteStage<F, false>>(table, *a, *b);
  }
  return arena.New<OpStage<BlendOp<F>>>(table, a, b, nullptr);
}

// Soft light over 4-byte pixels keeps its square roots; other layouts take the plain stage.
StageHandler* MakeSoftLight(Arena& arena, EntryTable& table, const PlaneTriple* a,
                            const PlaneTriple* b) {
  const PlaneTriple& d = table.Current();
  if (d.shape == nullptr && IsFourBytePixel(&d) && IsFourBytePixel(a)) {
    if (IsConstantPixel(b)) return arena.New<SoftLightFourByteStage<true>>(table, *a, *b);
    if (IsFourBytePixel(b)) return arena.New<SoftLightFourByteStage<false>>(table, *a, *b);
  }
  return MakeBlendOf<blend::SoftLight>(arena, table, a, b);
}

StageHandler* MakeBlend(Arena& arena, EntryTable& table, const PlaneTriple* a,
                        const PlaneTriple* b, int32_t mode, bool subtractive) {
  // Subtractive Multiply, Screen, Darken, Lighten, ColorDodge and ColorBurn are their
  // complement's additive stage.
  if (subtractive) {
    switch (mode) {
      case kBlendMultiply: mode = kBlendScreen; subtractive = false; break;
      case kBlendScreen: mode = kBlendMultiply; subtractive = false; break;
      case kBlendDarken: mode = kBlendLighten; subtractive = false; break;
      case kBlendLighten: mode = kBlendDarken; subtractive = false; break;
      case kBlendColorDodge: mode = kBlendColorBurn; subtractive = false; break;
      case kBlendColorBurn: mode = kBlendColorDodge; subtractive = false; break;
      default: break;
    }
  }
  using namespace blend;
  if (subtractive) {
    switch (mode) {
      case kBlendOverlay: return MakeBlendOf<OverlaySubtractive>(arena, table, a, b);
      case kBlendHardLight:
        return MakeBlendOf<HardLightSubtractive>(arena, table, a, b);
      case kBlendSoftLight:
        return MakeBlendOf<SoftLightSubtractive>(arena, table, a, b);
      case kBlendDifference:
        return MakeBlendOf<DifferenceSubtractive>(arena, table, a, b);
      default:
        return MakeBlendOf<ExclusionSubtractive>(arena, table, a, b);
    }
  }
  switch (mode) {
    case kBlendMultiply: return MakeBlendOf<Multiply>(arena, table, a, b);
    case kBlendScreen: return MakeBlendOf<Screen>(arena, table, a, b);
    case kBlendOverlay: return MakeBlendOf<Overlay>(arena, table, a, b);
    case kBlendDarken: return MakeBlendOf<Darken>(arena, table, a, b);
    case kBlendLighten: return MakeBlendOf<Lighten>(arena, table, a, b);
    case kBlendColorDodge: return MakeBlendOf<ColorDodge>(arena, table, a, b);
    case kBlendColorBurn: return MakeBlendOf<ColorBurn>(arena, table, a, b);
    case kBlendHardLight: return MakeBlendOf<HardLight>(arena, table, a, b);
    case kBlendSoftLight: return MakeSoftLight(arena, table, a, b);
    case kBlendDifference: return MakeBlendOf<Difference>(arena, table, a, b);
    default: return MakeBlendOf<Exclusion>(arena, table, a, b);
  }
}

}  // namespace

BlendFunction BlendFunctionFor(int32_t mode, bool subtractive) {
  using namespace blend;
  static constexpr BlendFunction kAdditive[] = {Multiply, Screen, Overlay, Darken,
                                                Lighten, ColorDodge, ColorBurn, HardLight,
                                                SoftLight, Difference, Exclusion};
  static constexpr BlendFunction kSubtractive[] = {
      Screen, Multiply, OverlaySubtractive, Lighten, Darken, ColorBurn, ColorDodge,
      HardLightSubtractive, SoftLightSubtractive, DifferenceSubtractive, ExclusionSubtractive};
  if (mode < kBlendMultiply || mode > kBlendExclusion) return nullptr;
  return subtractive ? kSubtractive[mode - 1] : kAdditive[mode - 1];
}

StageHandler* MakeCompositeStage(Arena& arena, StageKind kind, EntryTable& table,
                                 const PlaneTriple* a, const PlaneTriple* b,
                                 const PlaneTriple* e, int32_t blend_mode, bool subtractive) {
  switch (kind) {
    case StageKind::kMaskMultiply: return Make<MaskMultiplyOp>(arena, table, a, b, e);
    case StageKind::kMaskUnion: return Make<MaskUnionOp>(arena, table, a, b, e);
    case StageKind::kNormal: return MakeNormal(arena, table, a, b, e);
    case StageKind::kSourceOverColour: return Make<SourceOverColourOp>(arena, table, a, b, e);
    case StageKind::kShapeAlphaUnion: return Make<ShapeAlphaUnionOp>(arena, table, a, b, e);
    case StageKind::kAlphaUnion: return Make<AlphaUnionOp>(arena, table, a, b, e);
    case StageKind::kBackdropRemoval: return MakeBackdropRemoval(arena, table, a, b, e);
    case StageKind::kMaskLerp: return Make<MaskLerpOp>(arena, table, a, b, e);
    case StageKind::kShapeAlphaLerp: return Make<ShapeAlphaLerpOp>(arena, table, a, b, e);
    case StageKind::kBlend: return MakeBlend(arena, table, a, b, blend_mode, subtractive);
  }
  return nullptr;
}

}  // namespace scryva
