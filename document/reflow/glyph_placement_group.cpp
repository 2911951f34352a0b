#include "document/reflow/glyph_placement_group.h"

#include <algorithm>
#include <utility>

#include "document/reflow/reflow_arithmetic.h"
#include "document/reflow/reflowed_page.h"
#include "runtime/fixed.h"

namespace scryva {

namespace {

// `m` moved so that it takes `from` to `to` (it takes it to m(from) before).
FixedMatrix MoveMatrixPoint(FixedMatrix m, const FixedPoint& from, const FixedPoint& to) {
  const FixedPoint at = TransformPointSaturated(m, from);
  m.tx = ClampToFixed(int64_t{m.tx} + to.x - at.x);
  m.ty = ClampToFixed(int64_t{m.ty} + to.y - at.y);
  return m;
}

constexpr FixedMatrix ScaleMatrix(Fixed scale) { return {scale, 0, 0, scale, 0, 0}; }

}  // namespace

GroupElement::GroupElement(ReflowedPage& page, ContentRange& group, size_t index)
    : page_(page),
      group_(group),
      moves_(*page.RecordArena().New<ArenaVector<SegmentMove>>(page.RecordArena())),
      index_(index) {}

void GroupElement::AppendMove(Fixed dx, Fixed dy, uint32_t glyph_count) {
  moves_.PushBack({group_.matrix, dx, dy, glyph_count});
}

void GroupElement::Publish() {
  for (SegmentMove& move : moves_) move.matrix = group_.matrix;
  group_.moves = moves_.Data();
  group_.move_count = static_cast<uint32_t>(moves_.Size());
}

// --- Text

TextGroupElement::TextGroupElement(ReflowedPage& page, ContentRange& group, size_t index,
                                   const FixedMatrix& frame, const FixedMatrix& inverse_frame)
    : GroupElement(page, group, index),
      frame_(frame),
      inverse_frame_(inverse_frame),
      inverse_is_identity_(inverse_frame == kIdentityMatrix),
      entry_positions_(page.LayoutArena()) {}

void TextGroupElement::AddGlyphOffset(const ContentPosition& position, const FixedPoint& origin,
                                      const FixedPoint& target, bool new_entry) {
  if (moves_.IsEmpty()) {
    // The first glyph lands on its target through the group matrix alone.
    group_.matrix = MoveMatrixPoint(frame_, origin, target);
    if (PositionLess(position, group_.low)) group_.low = position;
    if (PositionLess(group_.high, position)) group_.high = position;
    AppendMove(0, 0, 1);
    entry_positions_.PushBack(position);
    return;
  }
  if (PositionLess(position, group_.high)) {
    out_of_order_ = true;
    // An entry grows only by the glyph drawn next.
    new_entry = true;
    if (PositionLess(position, group_.low)) group_.low = position;
  } else {
    group_.high = position;
  }
  if (!new_entry) {
    ++moves_.Back().glyph_count;
    return;
  }
  const FixedPoint at = TransformPointSaturated(group_.matrix, origin);
  AppendMove(ClampToFixed(int64_t{target.x} - at.x), ClampToFixed(int64_t{target.y} - at.y), 1);
  entry_positions_.PushBack(position);
}

void TextGroupElement::PlaceGlyph(const GlyphPlacement& glyph, Fixed x, Fixed y, bool new_entry,
                                  Fixed width, Fixed ascent, Fixed descent, bool line_start,
                                  Fixed line_ascent, Fixed line_descent) {
  AddGlyphOffset(glyph.position, glyph.origin,
                 {ClampToFixed(int64_t{x} + glyph.x_adjustment), y}, new_entry);
  if (page_.Paginated() && line_start) {
    page_.AddLineRecord(index_, moves_.IsEmpty() ? 0 : moves_.Size() - 1,
                        int64_t{y} + std::max<Fixed>(line_ascent, 0),
                        int64_t{std::max<Fixed>(line_ascent, 0)} + std::max<Fixed>(line_descent, 0));
  }
  if (glyph.links.empty()) return;
  const FixedMatrix glyph_matrix = MoveMatrixPoint(group_.matrix, glyph.origin, {x, y});
  const FixedRect box{x, ClampToFixed(int64_t{y} - std::max<Fixed>(descent, 0)),
                      ClampToFixed(int64_t{x} + std::max<Fixed>(width, 0)),
                      ClampToFixed(int64_t{y} + std::max<Fixed>(ascent, 0))};
  for (int32_t link : glyph.links) page_.AddLinkBox(link, glyph_matrix, box, kFixedHalf);
}

void TextGroupElement::ShiftLines(Fixed dy, size_t from, size_t to) {
  to = std::min(to, moves_.Size());
  for (size_t i = from; i < to; ++i) moves_[i].dy = FixedAddSaturated(moves_[i].dy, dy);
}

void TextGroupElement::SortEntriesByPosition() {
  const size_t n = moves_.Size();
  HeapVector<size_t> order(page_.Context(), n);
  for (size_t i = 0; i < n; ++i) order.PushBack(i);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return PositionLess(entry_positions_[a], entry_positions_[b]);
  });
  HeapVector<SegmentMove> sorted(page_.Context(), n);
  for (size_t i : order) sorted.PushBack(moves_[i]);
  for (size_t i = 0; i < n; ++i) moves_[i] = sorted[i];
}

void TextGroupElement::Finish() {
  // Pagination has moved the lines by their entries' places: only now may the entries move.
  if (out_of_order_) SortEntriesByPosition();
  if (inverse_is_identity_) return;
  FixedMatrix linear = inverse_frame_;
  linear.tx = 0;
  linear.ty = 0;
  for (SegmentMove& move : moves_) {
    const FixedPoint p = TransformPointSaturated(linear, {move.dx, move.dy});
    move.dx = p.x;
    move.dy = p.y;
  }
}

// --- Figures

FigureGroupElement::FigureGroupElement(ReflowedPage& page, ContentRange& group, size_t index)
    : GroupElement(page, group, index) {}

void FigureGroupElement::PlaceFigure(const FigurePlacement& figure, Fixed scale, Fixed x, Fixed y,
                                     bool line_start) {
  const FixedMatrix& display = page_.display_matrix;
  const FixedMatrix at_zero = MoveMatrixPoint(display, figure.origin, {0, 0});
  group_.matrix = ConcatMatrix(ConcatMatrix(at_zero, ScaleMatrix(scale)),
                               FixedMatrix{kFixedOne, 0, 0, kFixedOne, x, y});
  // An inverted box is empty, as the line builder measured it.
  FixedRect box = figure.box;
  box.x1 = std::max(box.x1, box.x0);
  box.y1 = std::max(box.y1, box.y0);
  const FixedRect placed = TransformRectBounds(box, group_.matrix);
  // The band is the figure as placed: one scaled to a screen is one screen high.
  if (page_.Paginated() && line_start) {
    page_.AddLineRecord(index_, 0, placed.y1, int64_t{placed.y1} - placed.y0);
  }
  for (int32_t link : figure.links) page_.AddLinkBox(link, group_.matrix, placed, 0);
}

void FigureGroupElement::ShiftLines(Fixed dy, size_t /*from*/, size_t /*to*/) {
  group_.matrix.ty = FixedAddSaturated(group_.matrix.ty, dy);
}

// --- Duplicates

DuplicateGroupElement::DuplicateGroupElement(ReflowedPage& page, ContentRange& group,
                                             size_t index, const ContentRange* previous_group,
                                             const ArenaVector<SegmentMove>* previous_moves)
    : GroupElement(page, group, index),
      previous_group_(previous_group),
      previous_moves_(previous_moves) {}

void DuplicateGroupElement::CopyFromPrevious() {
  if (done_ || previous_group_ == nullptr) return;
  const ContentPosition& first = previous_group_->low;
  const ContentPosition& last = previous_group_->high;
  // Counters wrap: the copy spans as many operators, strings and glyphs as the original.
  ContentPosition& high = group_.high;
  high = group_.low;
  high.run = static_cast<int32_t>(static_cast<uint32_t>(high.run) +
                                  (static_cast<uint32_t>(last.run) - static_cast<uint32_t>(first.run)));
  high.operator_count += last.operator_count - first.operator_count;
  high.first_counter += last.first_counter - first.first_counter;
  high.second_counter += last.second_counter - first.second_counter;
  group_.matrix = previous_group_->matrix;
  for (const SegmentMove& move : *previous_moves_) moves_.PushBack(move);
  done_ = true;
}

// --- Creation

namespace {

template <class Element, class... Args>
Element& NewGroup(ReflowedPage& page, const ContentPosition& position, Args&&... args) {
  ContentRange& group = page.groups.PushBack(ContentRange{position, position, kIdentityMatrix});
  Element* element = page.LayoutArena().New<Element>(page, group, page.group_elements.Count(),
                                                      std::forward<Args>(args)...);
  page.group_elements.PushBack(element);
  return *element;
}

}  // namespace

TextGroupElement& NewTextGroup(ReflowedPage& page, const ContentPosition& position,
                               const FixedMatrix& frame, const FixedMatrix& inverse_frame) {
  return NewGroup<TextGroupElement>(page, position, frame, inverse_frame);
}

FigureGroupElement& NewFigureGroup(ReflowedPage& page, const ContentPosition& position) {
  return NewGroup<FigureGroupElement>(page, position);
}

DuplicateGroupElement& NewDuplicateGroup(ReflowedPage& page, const ContentPosition& position) {
  const ContentRange* previous_group = nullptr;
  const ArenaVector<SegmentMove>* previous_moves = nullptr;
  if (!page.group_elements.IsEmpty()) {
    GroupElement& previous = *page.group_elements.Back();
    previous_group = &previous.Group();
    previous_moves = &previous.Moves();
  }
  return NewGroup<DuplicateGroupElement>(page, position, previous_group, previous_moves);
}

}  // namespace scryva
