#include "raster/span_painter.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/work_budget.h"
#include "raster/clip_region.h"
#include "raster/registered_plane_cursor.h"

namespace scryva {

bool HasStepLayout(const PlaneSteps& s, int32_t offset, int32_t step, int32_t channels,
                   int32_t pixel_step) {
  const int32_t n = s.channel_count < 0 ? 1 : s.channel_count;
  return s.first_offset == offset && s.component_step == step && n == channels &&
         s.pixel_step == pixel_step;
}

bool IsBgrx(const PlaneSteps& s) { return HasStepLayout(s, 2, -1, 3, 4); }
bool IsConstantBgr(const PlaneSteps& s) { return HasStepLayout(s, 2, -1, 3, 0); }
bool IsZeroOrAbsent(const PlaneCursor* c) { return c == nullptr || ReadsZeroPlane(c); }
bool IsOpaqueOrAbsent(const PlaneCursor* c) { return c == nullptr || ReadsOpaquePlane(c); }

bool IsBgraPixel(const PlaneTriple& t) {
  if (t.alpha == nullptr || t.color == nullptr) return false;
  return HasStepLayout(*t.alpha->steps, 3, 0, 1, 4) && IsBgrx(*t.color->steps) &&
         (t.alpha->data == nullptr || t.alpha->data == t.color->data);
}

bool IsBgraDestination(const PlaneTriple& t) { return t.shape == nullptr && IsBgraPixel(t); }

namespace {

bool SamePlane(const PlaneCursor* a, const PlaneCursor* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->data == b->data && a->origin == b->origin && a->steps == b->steps;
}

}  // namespace

bool SameTriplePlanes(const PlaneTriple& d, const PlaneTriple& e) {
  return SamePlane(d.shape, e.shape) && SamePlane(d.alpha, e.alpha) &&
         SamePlane(d.color, e.color);
}

// A painter: its routine, the destination and the source entry.
struct SpanPainterSet::Painter {
  void (*paint)(const Painter&, int32_t x0, int32_t x1) = nullptr;
  PlaneTriple destination;
  const PlaneTriple* entry = nullptr;
  uint32_t constant_word = 0;
};

namespace {

using Painter = SpanPainterSet::Painter;

void PassThrough(const Painter&, int32_t, int32_t) {}

// The 4-byte pixel of a BGRA destination triple at column x.
uint8_t* BgraAt(const PlaneTriple& t, int32_t x) {
  const PlaneCursor* c = t.alpha != nullptr ? t.alpha : t.color;
  return CursorColumnAddress(*c, x);
}

void StoreWord(const Painter& p, int32_t x0, int32_t x1) {
  uint8_t* out = BgraAt(p.destination, x0);
  int32_t x = x0;
#if defined(__SSE2__)
  const __m128i words = _mm_set1_epi32(static_cast<int32_t>(p.constant_word));
  for (; x + 4 <= x1; x += 4, out += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), words);
  }
#endif
  for (; x < x1; ++x, out += 4) std::memcpy(out, &p.constant_word, 4);
}

void CopyBgra(const Painter& p, int32_t x0, int32_t x1) {
  if (x0 >= x1) return;
  std::memmove(BgraAt(p.destination, x0), BgraAt(*p.entry, x0),
               4 * static_cast<size_t>(x1 - x0));
}

// B, G, R of 4-byte pixels with one alpha byte that stays the same along the row (a group
// starting from its parent's colour under zero alpha): each word's low three bytes and the
// alpha above them.
void CopyBgrUnderConstantAlpha(const Painter& p, int32_t x0, int32_t x1) {
  uint8_t* out = BgraAt(p.destination, x0);
  const PlaneCursor& colour = *p.entry->color;
  const uint8_t* in = CursorColumnAddress(colour, x0);
  const PlaneCursor& alpha = *p.entry->alpha;
  const uint32_t high = uint32_t{CursorColumnAddress(alpha, x0)[alpha.steps->first_offset]}
                        << 24;
  int32_t x = x0;
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
  const __m128i add = _mm_set1_epi32(static_cast<int32_t>(high));
  for (; x + 4 <= x1; x += 4, out += 16, in += 16) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_and_si128(words, keep), add));
  }
#endif
  for (; x < x1; ++x, out += 4, in += 4) {
    uint32_t w;
    std::memcpy(&w, in, 4);
    w = (w & 0x00FFFFFFu) | high;
    std::memcpy(out, &w, 4);
  }
}

// One byte per pixel into one byte per pixel (a mask's buffer): the source byte's run, or the
// same byte all along when the source plane is constant in x.
void CopyOneBytePlane(const Painter& p, int32_t x0, int32_t x1) {
  if (x0 >= x1) return;
  const PlaneCursor& target = *p.destination.shape;
  uint8_t* out = CursorColumnAddress(target, x0) + target.steps->first_offset;
  const PlaneTriple& s = *p.entry;
  const PlaneCursor* source = s.shape != nullptr ? s.shape : s.alpha;
  const size_t n = static_cast<size_t>(x1 - x0);
  if (source == nullptr) {
    std::memset(out, 255, n);
    return;
  }
  const uint8_t* in = CursorColumnAddress(*source, x0) + source->steps->first_offset;
  if (source->steps->pixel_step == 0) {
    std::memset(out, *in, n);
  } else {
    std::memmove(out, in, n);
  }
}

// A plane's bytes from a column on.
struct Walk {
  uint8_t* at = nullptr;
  int32_t component_step = 0;
  int32_t pixel_step = 0;
  int32_t count = 0;
};

Walk WalkFrom(const PlaneCursor* c, int32_t x) {
  if (c == nullptr) return {};
  const PlaneSteps& s = *c->steps;
  return {CursorColumnAddress(*c, x) + s.first_offset, s.component_step, s.pixel_step,
          s.channel_count < 0 ? 1 : s.channel_count};
}

// Every destination channel from the matching source plane. A source without shape gives
// its alpha as shape (coverage is where there is paint), without alpha full opacity, without
// colour black.
void CopyGeneric(const Painter& p, int32_t x0, int32_t x1) {
  const PlaneTriple& d = p.destination;
  const PlaneTriple& s = *p.entry;
  const PlaneCursor* sources[3] = {s.shape != nullptr ? s.shape : s.alpha, s.alpha, s.color};
  const PlaneCursor* targets[3] = {d.shape, d.alpha, d.color};
  const uint8_t fallback[3] = {255, 255, 0};
  for (int plane = 0; plane < 3; ++plane) {
    Walk out = WalkFrom(targets[plane], x0);
    if (out.count == 0) continue;
    Walk in = WalkFrom(sources[plane], x0);
    if (in.at == nullptr) in.at = const_cast<uint8_t*>(&fallback[plane]);
    for (int32_t x = x0; x < x1; ++x) {
      for (int32_t k = 0; k < out.count; ++k) {
        out.at[k * out.component_step] = in.at[k * in.component_step];
      }
      out.at += out.pixel_step;
      in.at += in.pixel_step;
    }
  }
}

bool IsOpaqueConstantBgr(const PlaneTriple& e) {
  return IsOpaqueOrAbsent(e.shape) && IsOpaqueOrAbsent(e.alpha) && e.color != nullptr &&
         IsConstantBgr(*e.color->steps);
}

// One alpha byte and B, G, R that stay the same everywhere (a painter's starting colour over
// a transparent backdrop): the same 4-byte word at every pixel.
bool IsConstantBgra(const PlaneTriple& e) {
  if (e.alpha == nullptr || e.color == nullptr || !IsConstantBgr(*e.color->steps)) {
    return false;
  }
  const PlaneSteps& a = *e.alpha->steps;
  return a.pixel_step == 0 && a.row_stride == 0 && (a.channel_count == -1 || a.channel_count == 1);
}

// Colour in 4-byte pixels (B, G, R from byte 2 down) and one alpha byte for the whole source.
bool IsBgrxUnderConstantAlpha(const PlaneTriple& e) {
  if (e.alpha == nullptr || e.color == nullptr || !IsBgrx(*e.color->steps)) return false;
  const PlaneSteps& a = *e.alpha->steps;
  return a.pixel_step == 0 && a.row_stride == 0 && (a.channel_count == -1 || a.channel_count == 1);
}

bool IsOneBytePerPixel(const PlaneCursor* c, int32_t pixel_step) {
  return c != nullptr && (c->steps->channel_count == -1 || c->steps->channel_count == 1) &&
         c->steps->pixel_step == pixel_step;
}

// A destination of one shape byte per pixel, read from a source plane of one byte per pixel
// or one byte for the row (or absent: full).
bool IsOneByteCopy(const PlaneTriple& destination, const PlaneTriple& entry) {
  if (destination.alpha != nullptr || destination.color != nullptr ||
      !IsOneBytePerPixel(destination.shape, 1)) {
    return false;
  }
  const PlaneCursor* source = entry.shape != nullptr ? entry.shape : entry.alpha;
  return source == nullptr || IsOneBytePerPixel(source, 1) || IsOneBytePerPixel(source, 0);
}

Painter* ChoosePainter(Arena& arena, const PlaneTriple& destination, const PlaneTriple& entry,
                       bool copy_chooser) {
  Painter* painter = arena.New<Painter>();
  painter->destination = destination;
  painter->entry = &entry;
  if (SameTriplePlanes(destination, entry)) {
    painter->paint = PassThrough;
  } else if (copy_chooser && IsOpaqueConstantBgr(entry)) {
    const uint8_t* c = entry.color->data;  // B, G, R at offsets 0, 1, 2
    painter->constant_word = 0xFF000000u | uint32_t{c[2]} << 16 | uint32_t{c[1]} << 8 | c[0];
    painter->paint = StoreWord;
  } else if (copy_chooser && IsConstantBgra(entry) && entry.color->steps->row_stride == 0) {
    const uint8_t* c = entry.color->data;
    const uint8_t alpha = entry.alpha->data[entry.alpha->steps->first_offset];
    painter->constant_word =
        uint32_t{alpha} << 24 | uint32_t{c[2]} << 16 | uint32_t{c[1]} << 8 | c[0];
    painter->paint = StoreWord;
  } else if (copy_chooser && IsBgraPixel(entry)) {
    painter->paint = CopyBgra;
  } else if (copy_chooser && IsBgrxUnderConstantAlpha(entry)) {
    painter->paint = CopyBgrUnderConstantAlpha;
  } else if (IsOneByteCopy(destination, entry)) {
    painter->paint = CopyOneBytePlane;
  } else {
    painter->paint = CopyGeneric;
  }
  return painter;
}

}  // namespace

SpanPainterSet::SpanPainterSet(EngineContext& ctx, const PlaneTriple& destination,
                               PaintSource& source, const ClipRegion* clip, bool copy_chooser)
    : source_(source), clip_(const_cast<ClipRegion*>(clip)) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  const int32_t count = std::max(1, source.entry_count);
  painters_ = static_cast<Painter**>(arena.Allocate(sizeof(Painter*) * count));
  for (int32_t i = 0; i < source.entry_count; ++i) {
    painters_[i] = ChoosePainter(arena, destination, source.entries[i],
                                 copy_chooser && IsBgraDestination(destination));
  }
  InitBase(0, nullptr, kUnboundedIntRect, kSourceRowFree);
}

SpanPainterSet* CreateSpanPainterSet(EngineContext& ctx, const PaintExtent& /*extent*/,
                                     const PlaneTriple& destination, PaintSource& source,
                                     const ClipRegion* clip) {
  return ctx.CurrentTask().TransientArena().New<SpanPainterSet>(
      ctx, destination, source, clip, IsBgraDestination(destination));
}

void SpanPainterSet::SetRow(int32_t y) {
  row_ = y;
  if (clip_ != nullptr) clip_->SetRow(y);
}

void SpanPainterSet::NextRow() {
  ++row_;
  if (clip_ != nullptr) clip_->SetRow(row_);
}

int32_t SpanPainterSet::Run(int32_t x, int32_t limit) {
  if (clip_ != nullptr) {
    limit = clip_->NextBoundary(x, limit);
    if (!clip_->Inside()) return limit;
  }
  const int32_t end = source_.Run(x, limit);
  const Painter& painter = *painters_[source_.run_kind];
  painter.paint(painter, x, end);
  return end;
}

namespace {

// About 62,500 composed pixels to a work budget: a pixel may pass through a dozen blending
// stages of nested groups.
constexpr int32_t kCompositeUnitsPerPixel = 16;

// Ends the source's collection however the loop ends.
class CollectionGuard {
 public:
  CollectionGuard(PaintSource& source, InputCollector& collector) : source_(source) {
    source_.collector = &collector;
    // A collection that fails half-way (memory) is ended here: no destructor runs for a
    // constructor that throws, and a link left set would make every later draw of the
    // source do nothing.
    try {
      source_.CollectInputs(collector);
    } catch (...) {
      source_.Release();
      source_.collector = nullptr;
      throw;
    }
  }
  CollectionGuard(const CollectionGuard&) = delete;
  CollectionGuard& operator=(const CollectionGuard&) = delete;
  ~CollectionGuard() {
    source_.Release();
    source_.collector = nullptr;
  }

 private:
  PaintSource& source_;
};

}  // namespace

void CompositeThroughStages(EngineContext& ctx, const PaintExtent& extent, PaintSource& source,
                            const ClipRegion* clip, const PlaneTriple& destination) {
  IntRect rect = extent.rect;
  if (clip != nullptr) {
    const IntRect& b = clip->Bounds();
    rect = {std::max(rect.x0, b.x0), std::max(rect.y0, b.y0), std::min(rect.x1, b.x1),
            std::min(rect.y1, b.y1)};
  }
  if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1) return;
  if (source.collector != nullptr) return;  // already being drawn: nothing sound to do
  InputCollector collector(ctx);
  CollectionGuard guard(source, collector);
  // The loop's own cursors over the target: a stage that writes the same planes in place
  // keeps cursors of its own, so no cursor is moved twice.
  const PlaneTriple target{MakeRegisteredPlaneCursor(ctx, collector, destination.shape),
                           MakeRegisteredPlaneCursor(ctx, collector, destination.alpha),
                           MakeRegisteredPlaneCursor(ctx, collector, destination.color)};
  SpanPainterSet& painters = *CreateSpanPainterSet(ctx, extent, target, source, clip);
  collector.SetRow(rect.y0);
  painters.SetRow(rect.y0);
  // A large group or image composed through blending stages takes long enough to hold the
  // user interface up: the rows are charged by their pixels.
  const int32_t row_units =
      static_cast<int32_t>(std::min<int64_t>(int64_t{rect.x1} - rect.x0, 1 << 24)) *
      kCompositeUnitsPerPixel;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    for (int32_t x = rect.x0; x < rect.x1;) x = painters.Run(x, rect.x1);
    collector.NextRow();
    painters.NextRow();
    ChargeWorkBudget(ctx, row_units);
  }
}

void CompositeOverExtent(EngineContext& ctx, const PaintExtent& extent, PaintSource& source,
                         const PlaneTriple& destination) {
  CompositeThroughStages(ctx, extent, source, nullptr, destination);
}

void DrainSourceOverRect(const IntRect& rect, PaintSource& source) {
  if (rect.y0 >= rect.y1) return;
  source.SetRow(rect.y0);
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    for (int32_t x = rect.x0; x < rect.x1;) x = source.Run(x, rect.x1);
    source.NextRow();
  }
}

}  // namespace scryva
