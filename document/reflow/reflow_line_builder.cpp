#include "document/reflow/reflow_line_builder.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "document/reflow/reflow_arithmetic.h"
#include "document/reflow/reflow_placement.h"
#include "document/reflow/reflowed_page.h"
#include "document/text/reading_order.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

// Two thirds, near enough: an inserted space is narrower than the glyphs around it.
constexpr Fixed kSpaceFraction = 43909;
// An element that still cannot be placed after this many line ends is a fault of the builder:
// an empty pending line accepts any element.
constexpr int kMaxLineEnds = 3;

Fixed NonNegative(Fixed value) { return std::max<Fixed>(value, 0); }

// How far the visible elements before `cursor` reach above and below the line's baseline, each
// element moved by its baseline offset as PlaceLine moves it.
struct LineBand {
  bool visible = false;
  int64_t ascent = 0;
  int64_t descent = 0;
};

LineBand MeasureLine(const ArenaVector<LayoutElement*>& pending, size_t cursor) {
  LineBand band;
  int64_t base = pending[0]->BaselineOffset();
  for (size_t i = 0; i < cursor; ++i) {
    const LayoutElement& e = *pending[i];
    if (e.FirstGlyphOfLine()) base = e.BaselineOffset();
    if (!e.IsVisible()) continue;
    const int64_t offset = int64_t{e.BaselineOffset()} - base;
    band.visible = true;
    band.ascent = std::max(band.ascent, NonNegative(e.Ascent()) + offset);
    band.descent = std::max(band.descent, NonNegative(e.Descent()) - offset);
  }
  band.ascent = std::min<int64_t>(band.ascent, kFixedMax);
  band.descent = std::min<int64_t>(band.descent, kFixedMax);
  return band;
}

// A line reads right to left when it holds right-to-left text and letters of left-to-right
// scripts do not outnumber it. Digits and brackets decide nothing: a short line of a
// right-to-left paragraph may hold little else.
bool LineReadsRightToLeft(const ArenaVector<LayoutElement*>& pending, size_t cursor) {
  size_t right_to_left = 0;
  size_t left_to_right = 0;
  for (size_t i = 0; i < cursor; ++i) {
    const LayoutElement& e = *pending[i];
    if (!e.IsVisible()) continue;
    right_to_left += e.ReadsRightToLeft();
    left_to_right += e.LeftToRightLetter();
  }
  return right_to_left > 0 && right_to_left >= left_to_right;
}

// The left edge of each of the first `cursor` elements of a right-to-left line, set flush
// with the column's right edge. The line is shown as the capture reads one drawn left to
// right, turned about: from its end to its start, each stretch of elements that read left to
// right (digits, Latin, and what lies between two of them) turned back.
std::vector<int64_t> RightToLeftLefts(const ArenaVector<LayoutElement*>& pending, size_t cursor,
                                      int64_t right_edge) {
  std::vector<ReadingSide> sides(cursor, ReadingSide::kNeutral);
  for (size_t i = 0; i < cursor; ++i) {
    const LayoutElement& e = *pending[i];
    if (e.ReadsRightToLeft()) {
      sides[i] = ReadingSide::kRightToLeft;
    } else if (e.IsVisible()) {
      sides[i] = ReadingSide::kLeftToRight;
    }
  }
  const std::vector<uint32_t> shown = RightToLeftReadingOrder(sides).order;
  int64_t width = 0;
  for (size_t i = 0; i < cursor; ++i) width += NonNegative(pending[i]->Width());
  // A line wider than the column starts at its left edge and piles up at its right one.
  int64_t x = std::max<int64_t>(kReflowMargin, right_edge - width);
  std::vector<int64_t> lefts(cursor);
  for (const uint32_t k : shown) {
    lefts[k] = x;
    if (x < right_edge) x += NonNegative(pending[k]->Width());
  }
  return lefts;
}

}  // namespace

Fixed ReflowLineWidth(Fixed reflow_width) {
  return static_cast<Fixed>(
      std::clamp<int64_t>(int64_t{reflow_width} - 2 * int64_t{kReflowMargin}, kFixedOne, kFixedMax));
}

ReflowLineBuilder::ReflowLineBuilder(Arena& element_arena, const ReflowPlacement& placement)
    : arena_(element_arena),
      line_width_(ReflowLineWidth(placement.reflow_width)),
      reflow_height_(FixedAbs(placement.reflow_height)),
      pending_(element_arena) {}

void ReflowLineBuilder::AddElement(LayoutElement& element) {
  for (int line_ends = 0; line_ends < kMaxLineEnds; ++line_ends) {
    if (element.StartsPiece()) FinishLine(pending_.Size(), true);
    if (pending_.IsEmpty() || BreakTest(element)) {
      AppendPending(element);
      return;
    }
    FinishLine(BreakCursor(), false);
  }
  ThrowRuntimeError(arena_.Context(), kOutOfRange);
}

bool ReflowLineBuilder::BreakTest(LayoutElement& element) {
  const LayoutElement& last = *pending_.Back();
  if ((last.BreakAfter() || (last.IsCjk() && !element.IsCjk())) && last.MayBreakAfter() &&
      element.MayBreakBefore() && element.IsVisible()) {
    break_point_ = pending_.Size();
  }
  return !element.IsVisible() || NonNegative(element.Width()) + current_width_ <= line_width_;
}

void ReflowLineBuilder::AppendPending(LayoutElement& element) {
  pending_.PushBack(&element);
  if (current_width_ < line_width_) current_width_ += NonNegative(element.Width());
}

size_t ReflowLineBuilder::BreakCursor() const {
  return break_point_ != 0 ? break_point_ : pending_.Size();
}

void ReflowLineBuilder::MoveDepth(int64_t amount) {
  y_ = static_cast<Fixed>(std::max<int64_t>(int64_t{y_} - amount, kDepthLimit));
}

void ReflowLineBuilder::FinishLine(size_t cursor, bool paragraph) {
  if (pending_.IsEmpty() || cursor == 0) return;
  const LineBand band = MeasureLine(pending_, cursor);
  if (band.visible) {
    MoveDepth(pending_descent_);
    pending_descent_ = static_cast<Fixed>(band.descent);
    MoveDepth(band.ascent);
  }
  PlaceLine(cursor, static_cast<Fixed>(band.ascent), static_cast<Fixed>(band.descent));
  if (paragraph && band.visible) {
    MoveDepth(pending_descent_);
    pending_descent_ = 0;
    MoveDepth(kParagraphGap);
  }
}

void ReflowLineBuilder::PlaceLine(size_t cursor, Fixed line_ascent, Fixed line_descent) {
  pending_[0]->SetLineStart(line_ascent, line_descent);
  int64_t base = pending_[0]->BaselineOffset();
  bool new_entry = true;
  int64_t x = kReflowMargin;
  // Past the right edge the pen stops: an overlong line piles up there instead of running on.
  const int64_t right_edge = int64_t{kReflowMargin} + line_width_;
  // Text that reads right to left is set from the right edge. Its elements are still placed
  // in reading order, each with an entry of its own: neighbours in the column need not be
  // neighbours in the content.
  const bool right_to_left = LineReadsRightToLeft(pending_, cursor);
  std::vector<int64_t> lefts;
  if (right_to_left) lefts = RightToLeftLefts(pending_, cursor, right_edge);
  for (size_t i = 0; i < cursor; ++i) {
    LayoutElement& e = *pending_[i];
    if (e.FirstGlyphOfLine()) base = e.BaselineOffset();
    const Fixed width = NonNegative(e.Width());
    if (right_to_left) {
      x = lefts[i];
      new_entry = true;
    }
    int64_t px = x;
    if (e.RightToLeft()) {
      px = x + width;
      new_entry = true;
    }
    // Placing is the last the builder asks of an element: its owner may reuse it then.
    const bool wide_gap_after = e.WideGapAfter();
    e.Place(ClampToFixed(px), ClampToFixed(int64_t{y_} + e.BaselineOffset() - base),
            new_entry || base != 0);
    if (x < right_edge) x += width;
    new_entry = wide_gap_after;
  }
  pending_.EraseRange(0, cursor);
  break_point_ = 0;
  current_width_ = 0;
  for (const LayoutElement* e : pending_) current_width_ += NonNegative(e->Width());
}

Fixed ReflowLineBuilder::SpaceWidth() const {
  const size_t count = pending_.Size();
  if (count == 0) return 0;
  if (count <= 2) return NonNegative(pending_[0]->Width());
  int64_t inner = 0;
  for (size_t i = 1; i + 1 < count; ++i) inner += NonNegative(pending_[i]->Width());
  return FixedMul(kSpaceFraction, static_cast<Fixed>(inner / static_cast<int64_t>(count - 2)));
}

void ReflowLineBuilder::Finish() { FinishLine(pending_.Size(), true); }

void ReflowLineBuilder::AddBlockFigure(BlockFigure& figure) {
  const FixedRect box = figure.Box();
  const Fixed w = ClampToFixed(std::max<int64_t>(int64_t{box.x1} - box.x0, 0));
  const Fixed h = ClampToFixed(std::max<int64_t>(int64_t{box.y1} - box.y0, 0));
  const bool tall = reflow_height_ > 0 && h >= reflow_height_;
  // A figure ends the paragraph before it, tall or not: ending the pending line at its break
  // point would leave the words after it to follow the figure.
  FinishLine(pending_.Size(), true);
  Fixed scale = kFixedOne;
  Fixed offset = 0;
  if (w >= line_width_ || tall) {
    const Fixed scale_w = w > 0 ? FixedDiv(line_width_, w) : kFixedOne;
    const Fixed scale_h = tall ? FixedDiv(reflow_height_, h) : kFixedOne;
    scale = std::min(scale_w, scale_h);
    if (scale_h < scale_w) offset = (line_width_ - FixedMul(scale, w)) / 2;
  } else {
    offset = (line_width_ - w) / 2;
  }
  MoveDepth(FixedMul(scale, h));
  figure.Place(scale, kReflowMargin + offset, y_);
  MoveDepth(kParagraphGap);
}

ReflowLineBuilder& PushLineBuilder(ReflowedPage& page) {
  Arena& arena = page.LayoutArena();
  ReflowLineBuilder* builder = arena.New<ReflowLineBuilder>(arena, page.Placement());
  page.layout_items.PushBack(builder);
  return *builder;
}

}  // namespace scryva
