#include "content/text/glyph_run.h"

#include <algorithm>
#include <optional>

#include "fonts/font_code_map.h"
#include "fonts/scaled_font.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

// Records grow in tens: most shown strings are short.
constexpr size_t kRunBlock = 10;

// Positions saturate: a width or TJ number at the end of the number range, or many of them,
// moves the pen to the edge of text space and keeps it there, far off any page.
FixedPoint Add(const FixedPoint& p, const FixedPoint& q) {
  return {FixedAddSaturated(p.x, q.x), FixedAddSaturated(p.y, q.y)};
}
FixedPoint Sub(const FixedPoint& p, const FixedPoint& q) {
  return {FixedSubSaturated(p.x, q.x), FixedSubSaturated(p.y, q.y)};
}
FixedPoint Scale(Fixed s, Fixed x, Fixed y) { return {FixedMul(s, x), FixedMul(s, y)}; }

// `value` moved by to - from, the difference taken in 64 bits and the sum saturated.
Fixed MoveBy(Fixed value, Fixed from, Fixed to) {
  const int64_t moved = int64_t{value} + (int64_t{to} - from);
  return static_cast<Fixed>(std::clamp<int64_t>(moved, kFixedMin, kFixedMax));
}

// The point t (16.16, 0 to 1) of the way from `from` to `to`: in 64 bits it lies between the
// two and cannot leave the 32-bit range.
Fixed Between(Fixed from, Fixed to, Fixed t) {
  return static_cast<Fixed>(from + ((int64_t{t} * (int64_t{to} - from)) >> 16));
}

}  // namespace

FixedMatrix TextRenderingMatrix(const GraphicsState& state, const FixedMatrix& text_matrix) {
  const FixedMatrix size{FixedMul(state.font_size, state.text.horizontal_scaling), 0, 0,
                         state.font_size, 0, state.text.rise};
  return ConcatMatrix(size, text_matrix);
}

GlyphRun::GlyphRun(Arena& arena, GraphicsState& state, const FixedMatrix& run_matrix,
                   const FixedMatrix& text_matrix)
    : state_(state),
      font_(&state.RequireFont()),
      glyphs_(arena, kRunBlock),
      starts_(arena, kRunBlock),
      adjustments_(arena, kRunBlock),
      run_matrix_(run_matrix),
      user_matrix_(state.user_matrix),
      font_box_(font_->BoundingBox()) {
  // A font that cannot draw may still decode its codes (a CID font without a program): text
  // consumers read its glyphs, and the renderer tests the font itself before it draws.
  usable_ = font_->CodeMap() != nullptr;
  if (!usable_) return;
  vertical_ = font_->CodeMap()->IsVertical();
  trm_ = TextRenderingMatrix(state, text_matrix);
  trm_.tx = 0;
  trm_.ty = 0;
  font_->GlyphBoxOffsets(trm_, upper_, lower_);
  FixedMatrix linear = run_matrix;
  linear.tx = 0;
  linear.ty = 0;
  device_lower_ = TransformPoint(linear, lower_);
  device_upper_ = TransformPoint(linear, upper_);
  size_scale_ = MatrixAreaScale(trm_);
}

size_t GlyphRun::AppendShownGlyphs(const uint8_t* bytes, size_t length, FixedMatrix& tm,
                                   size_t most) {
  const FixedMatrix trm = TextRenderingMatrix(state_, tm);
  const TextState& text = state_.text;
  const Fixed tc = FixedMul(text.char_spacing, text.horizontal_scaling);
  const Fixed tw = FixedMul(text.word_spacing, text.horizontal_scaling);
  const Fixed axis_x = vertical_ ? tm.c : tm.a;
  const Fixed axis_y = vertical_ ? tm.d : tm.b;
  const FixedPoint char_spacing = Scale(tc, axis_x, axis_y);
  const FixedPoint word_spacing = Scale(tw, axis_x, axis_y);
  const FixedPoint start{trm.tx, trm.ty};
  FixedPoint pen = start;
  starts_.PushBack(static_cast<uint32_t>(glyphs_.Size()));
  const FontCodeMap& map = *font_->CodeMap();
  const uint8_t* cursor = bytes;
  const uint8_t* end = bytes + length;
  for (size_t n = 0; cursor < end && n < most; ++n) {
    DecodedGlyph decoded;
    map.Decode(cursor, end, decoded);
    GlyphRecord record;
    record.glyph = decoded.glyph;
    record.origin = pen;
    if (vertical_) {
      record.placement =
          Sub(pen, {FixedAddSaturated(FixedMul(decoded.vx, trm.a), FixedMul(decoded.vy, trm.c)),
                    FixedAddSaturated(FixedMul(decoded.vx, trm.b), FixedMul(decoded.vy, trm.d))});
      pen = Add(pen, Scale(decoded.w1y, trm.c, trm.d));
    } else {
      record.placement = pen;
      pen = Add(pen, Scale(decoded.advance, trm.a, trm.b));
    }
    record.end = pen;
    pen = Add(pen, char_spacing);
    if (decoded.word_space) {
      pen = Add(pen, word_spacing);
    } else {
      has_visible_glyph_ = true;
    }
    record.next = pen;
    glyphs_.PushBack(record);
    user_bounds_known_ = false;
  }
  tm.tx = MoveBy(tm.tx, start.x, pen.x);
  tm.ty = MoveBy(tm.ty, start.y, pen.y);
  return static_cast<size_t>(cursor - bytes);
}

size_t GlyphRun::AppendStringPart(const uint8_t* bytes, size_t length, size_t most,
                                  FixedMatrix& tm) {
  if (!usable_) return length;
  return AppendShownGlyphs(bytes, length, tm, most);
}

Fixed GlyphRun::MovePen(Fixed number, FixedMatrix& tm) const {
  const Fixed d = TextAdjustment(number);
  // Recomputed per number: the rendering matrix follows Tm only in its translation, so its
  // linear part is the same for every element.
  const FixedMatrix trm = TextRenderingMatrix(state_, tm);
  const Fixed vx = vertical_ ? trm.c : trm.a;
  const Fixed vy = vertical_ ? trm.d : trm.b;
  tm.tx = FixedSubSaturated(tm.tx, FixedMul(d, vx));
  tm.ty = FixedSubSaturated(tm.ty, FixedMul(d, vy));
  return d;
}

void GlyphRun::AppendString(const uint8_t* bytes, size_t length, FixedMatrix& tm,
                            TextBoundsRecord& record) {
  // A code takes at least a byte: reserving for every byte up front keeps a long string from
  // growing the vectors step by step, each step leaving its old storage on the arena.
  if (usable_) {
    glyphs_.Reserve(glyphs_.Size() + length);
    AppendShownGlyphs(bytes, length, tm);
  }
  record.words[4] = tm.tx;
  record.words[5] = tm.ty;
}

void GlyphRun::AppendPositioned(const PackedTextArray& array, FixedMatrix& tm,
                                TextBoundsRecord& record) {
  // As in AppendString: the whole array's glyphs and segments reserved at once.
  size_t strings = 0;
  size_t bytes = 0;
  for (const TextArrayElement element : array) {
    if (element.type != TextArrayElement::kString) continue;
    ++strings;
    bytes += element.length;
  }
  adjustments_.Reserve(adjustments_.Size() + strings + 1);
  if (usable_) {
    starts_.Reserve(starts_.Size() + strings);
    glyphs_.Reserve(glyphs_.Size() + bytes);
  }
  adjustments_.PushBack(0);
  size_t string_index = 0;
  for (const TextArrayElement element : array) {
    if (element.type == TextArrayElement::kNumber) {
      const Fixed d = MovePen(element.number, tm);
      adjustments_[string_index] = FixedAddSaturated(adjustments_[string_index], d);
    } else {
      if (usable_) AppendShownGlyphs(element.bytes, element.length, tm);
      adjustments_.PushBack(0);
      ++string_index;
    }
  }
  record.words[4] = tm.tx;
  record.words[5] = tm.ty;
}

FixedRect GlyphRun::Bounds() const {
  FixedRect box{0x7FFFFFFF, 0x7FFFFFFF, static_cast<Fixed>(0x80000001),
                static_cast<Fixed>(0x80000001)};
  if (glyphs_.IsEmpty()) return box;
  const FixedRect glyph_box = TransformRectBounds(font_box_, trm_);
  for (const GlyphRecord& g : glyphs_) {
    box.x0 = std::min(box.x0, FixedAddSaturated(glyph_box.x0, g.placement.x));
    box.y0 = std::min(box.y0, FixedAddSaturated(glyph_box.y0, g.placement.y));
    box.x1 = std::max(box.x1, FixedAddSaturated(glyph_box.x1, g.placement.x));
    box.y1 = std::max(box.y1, FixedAddSaturated(glyph_box.y1, g.placement.y));
  }
  return box;
}

FixedRect GlyphRun::UserBounds() const {
  if (user_bounds_known_) return user_bounds_;
  FixedRect box{0x7FFFFFFF, 0x7FFFFFFF, static_cast<Fixed>(0x80000001),
                static_cast<Fixed>(0x80000001)};
  for (const GlyphRecord& g : glyphs_) {
    Fixed xs[4];
    Fixed ys[4];
    GlyphQuadCorners(g.origin, g.end, lower_, upper_, xs, ys);
    for (int i = 0; i < 4; ++i) {
      const FixedPoint p = TransformPoint(run_matrix_, {xs[i], ys[i]});
      box.x0 = std::min(box.x0, p.x);
      box.y0 = std::min(box.y0, p.y);
      box.x1 = std::max(box.x1, p.x);
      box.y1 = std::max(box.y1, p.y);
    }
  }
  user_bounds_ = box;
  user_bounds_known_ = true;
  return box;
}

void GlyphRun::Rebase(ChunkedSequence<ContentRange>::ConstIterator at,
                      ChunkedSequence<ContentRange>::ConstIterator end,
                      const ContentPosition& position, size_t first_glyph) {
  if (at == end || !PositionInRange(position, *at)) return;
  EngineContext& ctx = state_.Context();
  const FixedRect before = BaseBounds();
  const FixedMatrix& first_matrix = at->matrix;
  // Glyphs are counted from the operation's first; this run holds [first_glyph, last).
  size_t cursor = 0;
  const size_t last = first_glyph + glyphs_.Size();
  for (; at != end; ++at) {
    const ContentRange& range = *at;
    // Later ranges count only while they continue the same operator.
    if (range.low.run != position.run || range.low.operator_count != position.operator_count) {
      if (!PositionInRange(position, range)) break;
    }
    // The run is drawn through the first range's matrix: the glyphs of a later range with a
    // matrix of its own are taken to where that matrix would draw them.
    std::optional<FixedMatrix> to_run;
    if (!(range.matrix == first_matrix)) {
      const std::optional<FixedMatrix> inverse = InvertMatrix(run_matrix_);
      if (!inverse) ThrowRuntimeError(ctx, kMalformed);
      const FixedMatrix placed = ConcatMatrix(
          ConcatMatrix(state_.user_matrix, range.matrix), state_.base_matrix);
      to_run = ConcatMatrix(placed, *inverse);
    }
    for (uint32_t m = 0; m < range.move_count; ++m) {
      const SegmentMove& move = range.moves[m];
      if (cursor >= first_glyph && cursor < last) {
        glyphs_[cursor - first_glyph].segment_start = true;
      }
      if (!rebased_) base_bounds_ = before;
      rebased_ = true;
      FixedPoint delta{move.dx, move.dy};
      if (!(move.matrix == range.matrix)) {
        const std::optional<FixedMatrix> inverse = InvertMatrix(range.matrix);
        if (!inverse) ThrowRuntimeError(ctx, kMalformed);
        FixedMatrix map = ConcatMatrix(move.matrix, *inverse);
        map.tx = 0;
        map.ty = 0;
        delta = TransformPoint(map, delta);
      }
      // A move cannot reach past the run's glyphs, whatever count the layout recorded.
      const size_t count = std::min<size_t>(move.glyph_count, last - cursor);
      const size_t from = std::max(cursor, first_glyph);
      if ((delta.x != 0 || delta.y != 0 || to_run) && from < cursor + count) {
        user_bounds_known_ = false;
        const auto moved = [&](const FixedPoint& p) {
          const FixedPoint q = Add(p, delta);
          return to_run ? TransformPointSaturated(*to_run, q) : q;
        };
        for (size_t i = from; i < cursor + count; ++i) {
          GlyphRecord& g = glyphs_[i - first_glyph];
          const FixedPoint was = g.placement;
          g.placement = moved(g.placement);
          g.end = moved(g.end);
          g.origin = moved(g.origin);
          g.next = moved(g.next);
          g.shift = Add(g.shift, {FixedSubSaturated(g.placement.x, was.x),
                                  FixedSubSaturated(g.placement.y, was.y)});
        }
      }
      cursor += count;
    }
  }
}

const GlyphRecord& GlyphRun::AtChecked(size_t index) const {
  if (index >= glyphs_.Size()) ThrowRuntimeError(state_.Context(), kMalformed);
  return glyphs_[index];
}

FixedPoint GlyphRun::CharacterTextPoint(size_t glyph, int32_t k, int32_t n,
                                        bool use_next) const {
  const GlyphRecord& g = AtChecked(glyph);
  const FixedPoint target = use_next ? g.next : g.end;
  if (k == 0 || n <= 0) return g.origin;
  if (k == n) return target;
  const Fixed t = static_cast<Fixed>((int64_t{k} << 16) / n);
  return {Between(g.origin.x, target.x, t), Between(g.origin.y, target.y, t)};
}

FixedPoint GlyphRun::CharacterDevicePoint(size_t glyph, int32_t k, int32_t n) const {
  return TransformPoint(run_matrix_, CharacterTextPoint(glyph, k, n, true));
}

FixedPoint GlyphRun::GlyphDevicePoint(size_t segment, size_t glyph, int32_t k,
                                      int32_t n) const {
  if (segment >= starts_.Size()) ThrowRuntimeError(state_.Context(), kMalformed);
  return CharacterDevicePoint(starts_[segment] + glyph, k, n);
}

FixedPoint GlyphRun::EndDevicePoint() const {
  if (glyphs_.IsEmpty()) ThrowRuntimeError(state_.Context(), kMalformed);
  return TransformPoint(run_matrix_, glyphs_.Back().next);
}

FixedPoint GlyphRun::CharacterInkDevicePoint(size_t segment, size_t glyph, int32_t k,
                                             int32_t n) const {
  if (segment >= starts_.Size()) ThrowRuntimeError(state_.Context(), kMalformed);
  return TransformPoint(run_matrix_, CharacterTextPoint(starts_[segment] + glyph, k, n, false));
}

FixedRect GlyphRun::QuadBounds(const FixedPoint& start, const FixedPoint& end) const {
  Fixed xs[4];
  Fixed ys[4];
  GlyphQuadCorners(start, end, device_lower_, device_upper_, xs, ys);
  FixedRect box{xs[0], ys[0], xs[0], ys[0]};
  for (int i = 1; i < 4; ++i) {
    box.x0 = std::min(box.x0, xs[i]);
    box.y0 = std::min(box.y0, ys[i]);
    box.x1 = std::max(box.x1, xs[i]);
    box.y1 = std::max(box.y1, ys[i]);
  }
  return box;
}

void GlyphQuadCorners(const FixedPoint& start, const FixedPoint& end, const FixedPoint& lower,
                      const FixedPoint& upper, Fixed xs[4], Fixed ys[4]) {
  const FixedPoint corners[4] = {Add(start, lower), Add(end, lower), Add(end, upper),
                                 Add(start, upper)};
  for (int i = 0; i < 4; ++i) {
    xs[i] = corners[i].x;
    ys[i] = corners[i].y;
  }
}

}  // namespace scryva
