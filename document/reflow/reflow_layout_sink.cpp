#include "document/reflow/reflow_layout_sink.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "content/consumer/graphics_state.h"
#include "content/text/glyph_ink_box.h"
#include "content/text/glyph_run.h"
#include "document/reflow/reflow_arithmetic.h"
#include "document/reflow/reflow_geometry.h"
#include "document/text/capture_char_class.h"
#include "document/text/character_classes.h"
#include "document/text/reading_order.h"
#include "document/text/unread_glyph.h"
#include "fonts/pdf_font.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

FixedMatrix Linear(FixedMatrix m) {
  m.tx = 0;
  m.ty = 0;
  return m;
}

// The turn back of a rotation: its transpose.
FixedMatrix Transposed(const FixedMatrix& m) { return {m.a, m.c, m.b, m.d, 0, 0}; }

bool SamePosition(const ContentPosition& a, const ContentPosition& b) {
  return CompareSixPartKeys(a.Key(), b.Key()) == 0;
}

// The rotation that turns the direction (x, y) onto +x; the identity for no direction.
FixedMatrix TurnOntoX(Fixed x, Fixed y) {
  const Fixed l = ReduceVectorLength(x, y);
  if (l == 0) return kIdentityMatrix;
  const Fixed c = FixedDiv(x, l);
  const Fixed s = FixedDiv(y, l);
  return {c, -s, s, c, 0, 0};
}

Fixed Magnitude(Fixed v) { return FixedAbs(v); }

// A letter that is no capital: a paragraph seldom opens with one, the rest of a word often
// does.
bool IsSmallLetter(uint32_t c) {
  if (!IsLeftToRightLetter(c)) return false;
  const NormalizedChars folded = NormalizeForMatch(c, true, false);
  return folded.count == 1 && folded.chars[0] == c;
}

}  // namespace

// --- Elements

class GlyphElement final : public LayoutElement {
 public:
  // `layout_x`: where the glyph starts along the line in the layout frame. Once placed, the
  // element goes onto `placed`, the list of elements free for the glyphs after it.
  GlyphElement(GlyphElement*& placed, TextGroupElement& group, const GlyphPlacement& placement,
               Fixed layout_x, Fixed layout_y, Fixed width, Fixed ascent, Fixed descent,
               Fixed baseline_offset, bool starts_piece, bool first_of_line,
               bool right_to_left, bool reads_right_to_left)
      : placed_(placed),
        group_(group),
        placement_(placement),
        layout_x_(layout_x),
        layout_y_(layout_y),
        width_(width),
        ascent_(ascent),
        descent_(descent),
        baseline_offset_(baseline_offset),
        starts_piece_(starts_piece),
        first_of_line_(first_of_line),
        right_to_left_(right_to_left),
        reads_right_to_left_(reads_right_to_left) {}

  bool StartsPiece() const override { return starts_piece_; }
  bool FirstGlyphOfLine() const override { return first_of_line_; }
  bool IsVisible() const override { return class_.visible; }
  bool IsDash() const override { return class_.dash; }
  bool IsCjk() const override { return class_.cjk; }
  // A collapsed hyphen joined the two halves of a word: the word breaks there no more.
  bool BreakAfter() const override { return class_.break_after && !collapsed_; }
  bool MayBreakBefore() const override { return class_.may_break_before; }
  bool MayBreakAfter() const override { return class_.may_break_after && !collapsed_; }
  bool RightToLeft() const override { return right_to_left_; }
  bool ReadsRightToLeft() const override { return reads_right_to_left_; }
  void SetReadsRightToLeft(bool right_to_left) { reads_right_to_left_ = right_to_left; }
  bool LeftToRightLetter() const override { return left_to_right_letter_; }
  void SetLineStart(Fixed ascent, Fixed descent) override {
    line_start_ = true;
    line_ascent_ = ascent;
    line_descent_ = descent;
  }
  Fixed Width() const override { return width_; }
  bool WideGapAfter() const override { return wide_gap_after_; }
  Fixed BaselineOffset() const override { return baseline_offset_; }
  Fixed Ascent() const override { return ascent_; }
  Fixed Descent() const override { return descent_; }
  void Collapse() override {
    collapsed_ = true;
    width_ = 0;
  }
  void Place(Fixed x, Fixed y, bool new_entry) override {
    if (collapsed_) {
      group_.AddGlyphOffset(placement_.position, placement_.origin, kFarAway, true);
    } else {
      group_.PlaceGlyph(placement_, x, y, new_entry, width_, ascent_, descent_, line_start_,
                        line_ascent_, line_descent_);
    }
    next_placed_ = placed_;
    placed_ = this;
  }
  // The next element on the list of placed ones.
  GlyphElement* NextPlaced() const { return next_placed_; }

  // The characters' classes: what the line builder may break at and count.
  void Classify(uint32_t c) {
    read_ = read_ || !IsControlCharacter(c);
    ClassifyCaptureChar(class_, c);
    left_to_right_letter_ = left_to_right_letter_ || IsLeftToRightLetter(c);
    const ReadingSide side = CharacterReadingSide(c);
    if (side_ != ReadingSide::kRightToLeft && side != ReadingSide::kNeutral) side_ = side;
  }

  // Right to left when a character reads so, else left to right when one is a letter or
  // digit, else neutral.
  ReadingSide Side() const { return side_; }
  Fixed LayoutX() const { return layout_x_; }
  // Its baseline in the layout frame, where the page put it.
  Fixed LayoutY() const { return layout_y_; }
  // The glyph goes on the paragraph before it (the rest of a word hyphenated at that
  // paragraph's end): it starts no piece of its own.
  void ContinuePiece() { starts_piece_ = false; }
  // Glyphs of one string of one operator: a piece of a line, as the page draws it.
  bool SameString(const GlyphElement& other) const {
    const ContentPosition& a = placement_.position;
    const ContentPosition& b = other.placement_.position;
    return a.run == b.run && a.operator_count == b.operator_count &&
           a.first_counter == b.first_counter;
  }
  // The element takes over where `first` began its line and piece: it now comes first.
  void TakeStartsFrom(GlyphElement& first) {
    std::swap(starts_piece_, first.starts_piece_);
    std::swap(first_of_line_, first.first_of_line_);
  }

  void AllowBreakAfter() { class_.break_after = true; }

  // No character of the glyph reads as text (its codes map to control characters, or to
  // nothing): what it is must be told from its ink.
  bool Unread() const { return !read_; }
  // A soft hyphen reads as no character yet is known text: its ink says nothing new.
  void MarkRead() { read_ = true; }
  // An unread glyph that draws is a letter: it is seen, takes its width and holds its word
  // together; one that draws nothing parts words as a space does.
  void ClassifyByInk(bool ink) {
    by_ink_ = true;
    class_ = CaptureCharClass{};
    class_.visible = ink;
    class_.break_after = !ink;
  }
  bool ByInk() const { return by_ink_; }
  // The room between the glyph's advance and the start of the glyph after it along the line.
  int64_t GapTo(const FixedPoint& next) const {
    const int64_t a = int64_t{next.x} - layout_x_;
    return (right_to_left_ ? -a : a) - width_;
  }
  // The glyph begins a line of the page: its baseline is its line's.
  void StartPageLine() {
    first_of_line_ = true;
    baseline_offset_ = 0;
  }

  // Widens the glyph toward the next glyph's start along the line: up to twice its width,
  // marking a gap wider than that.
  void ExtendTo(const FixedPoint& next) {
    if (collapsed_) return;
    const int64_t a = int64_t{next.x} - layout_x_;
    if ((a < 0) != right_to_left_ || a == 0) return;
    Widen(a < 0 ? -a : a);
  }

  // Text read right to left comes from the right: the gap between this glyph and the one read
  // before it (`previous`) lies on this glyph's right, so this glyph is widened up to there.
  void ExtendToPrevious(const GlyphElement& previous) {
    if (collapsed_ || previous.collapsed_ || !reads_right_to_left_ ||
        !previous.reads_right_to_left_) {
      return;
    }
    const int64_t a = int64_t{previous.layout_x_} - layout_x_;
    if (a > 0) Widen(a);
  }

 private:
  void Widen(int64_t gap) {
    const int64_t twice = 2 * int64_t{width_};
    wide_gap_after_ = twice < gap;
    width_ = static_cast<Fixed>(std::min<int64_t>({twice, gap, kFixedMax}));
  }

  GlyphElement*& placed_;
  GlyphElement* next_placed_ = nullptr;
  TextGroupElement& group_;
  GlyphPlacement placement_;
  Fixed layout_x_;
  Fixed layout_y_;
  Fixed width_;
  Fixed ascent_;
  Fixed descent_;
  Fixed baseline_offset_;
  Fixed line_ascent_ = 0;
  Fixed line_descent_ = 0;
  bool starts_piece_;
  bool first_of_line_;
  bool right_to_left_;
  bool reads_right_to_left_;
  bool left_to_right_letter_ = false;
  ReadingSide side_ = ReadingSide::kNeutral;
  CaptureCharClass class_;
  bool read_ = false;
  bool by_ink_ = false;
  bool collapsed_ = false;
  bool line_start_ = false;
  bool wide_gap_after_ = false;
};

namespace {

// Elements are placed in the arena's memory and placed elements are taken over as they are:
// nothing of theirs needs destroying.
static_assert(std::is_trivially_destructible_v<GlyphElement>);

// A right-to-left line that the page draws piece by piece from its left end reaches the sink
// last piece first, while the line builder takes a line's elements in reading order. The
// pieces of one line of the page are put in the order the text capture reads them: by their
// places along the line, read from the right, stretches of digits and Latin kept left to
// right. A line already in that order (drawn from its right end, or in one string) is kept.
void OrderLineForReading(std::vector<GlyphElement*>& line) {
  size_t right_to_left = 0;
  size_t left_to_right = 0;
  for (const GlyphElement* e : line) {
    right_to_left += e->ReadsRightToLeft();
    left_to_right += e->LeftToRightLetter();
  }
  if (right_to_left == 0 || left_to_right > right_to_left) return;
  struct Piece {
    size_t begin;
    size_t end;
    Fixed along;
    ReadingSide side;
  };
  // A piece is a stretch of one string read one way: a string may hold the end of a number
  // whose start is in another, and the number reads left to right across both.
  std::vector<Piece> pieces;
  for (size_t i = 0; i < line.size(); ++i) {
    const GlyphElement& e = *line[i];
    if (i == 0 || !e.SameString(*line[i - 1]) ||
        e.ReadsRightToLeft() != line[i - 1]->ReadsRightToLeft()) {
      pieces.push_back({i, i + 1, e.LayoutX(), e.Side()});
      continue;
    }
    Piece& piece = pieces.back();
    piece.end = i + 1;
    piece.along = std::min(piece.along, e.LayoutX());
    if (piece.side != ReadingSide::kRightToLeft && e.Side() != ReadingSide::kNeutral) {
      piece.side = e.Side();
    }
  }
  if (pieces.size() < 2) return;
  std::vector<int64_t> along;
  std::vector<ReadingSide> sides;
  for (const Piece& piece : pieces) {
    along.push_back(piece.along);
    sides.push_back(piece.side);
  }
  const ReadingOrder reading = PiecesInReadingOrder(along, sides);
  // A space or bracket alone in its string reads the way of the line around it, and is set
  // on that side of its neighbours.
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (pieces[k].side != ReadingSide::kNeutral) continue;
    for (size_t i = pieces[k].begin; i < pieces[k].end; ++i) {
      line[i]->SetReadsRightToLeft(reading.right_to_left[k]);
    }
  }
  const std::vector<uint32_t>& order = reading.order;
  bool in_order = true;
  for (size_t n = 0; n < order.size(); ++n) in_order = in_order && order[n] == n;
  if (in_order) return;
  std::vector<GlyphElement*> read;
  read.reserve(line.size());
  for (const uint32_t k : order) {
    const Piece& piece = pieces[k];
    // The gap between two pieces read right to left lies on the right of the later one.
    if (!read.empty()) line[piece.begin]->ExtendToPrevious(*read.back());
    read.insert(read.end(), line.begin() + static_cast<std::ptrdiff_t>(piece.begin),
                line.begin() + static_cast<std::ptrdiff_t>(piece.end));
  }
  read.front()->TakeStartsFrom(*line.front());
  line = std::move(read);
}

class SpaceElement final : public LayoutElement {
 public:
  explicit SpaceElement(Fixed width) : width_(width) {}

  bool StartsPiece() const override { return false; }
  bool FirstGlyphOfLine() const override { return false; }
  bool IsVisible() const override { return false; }
  bool IsDash() const override { return false; }
  bool IsCjk() const override { return false; }
  bool BreakAfter() const override { return true; }
  bool MayBreakBefore() const override { return false; }
  bool MayBreakAfter() const override { return true; }
  bool RightToLeft() const override { return false; }
  void SetLineStart(Fixed, Fixed) override {}
  Fixed Width() const override { return width_; }
  bool WideGapAfter() const override { return false; }
  Fixed BaselineOffset() const override { return 0; }
  Fixed Ascent() const override { return 0; }
  Fixed Descent() const override { return 0; }
  void Collapse() override { width_ = 0; }
  void Place(Fixed, Fixed, bool) override {}

 private:
  Fixed width_;
};

// A picture: inline, it flows like a large glyph; as a figure leaf, a block of its own.
class FigureBox final : public LayoutElement, public BlockFigure {
 public:
  FigureBox(FigureGroupElement& group, const FigurePlacement& placement, const FixedRect& shown,
            bool starts_piece)
      : group_(group), placement_(placement), shown_(shown), starts_piece_(starts_piece) {}

  // As a layout element.
  bool StartsPiece() const override { return starts_piece_; }
  bool FirstGlyphOfLine() const override { return false; }
  bool IsVisible() const override { return !collapsed_; }
  bool IsDash() const override { return false; }
  bool IsCjk() const override { return false; }
  bool BreakAfter() const override { return true; }
  bool MayBreakBefore() const override { return true; }
  bool MayBreakAfter() const override { return true; }
  bool RightToLeft() const override { return false; }
  void SetLineStart(Fixed, Fixed) override { line_start_ = true; }
  Fixed Width() const override { return collapsed_ ? 0 : Extent(shown_.x0, shown_.x1); }
  bool WideGapAfter() const override { return false; }
  Fixed BaselineOffset() const override { return 0; }
  Fixed Ascent() const override { return Extent(shown_.y0, shown_.y1); }
  Fixed Descent() const override { return 0; }
  void Collapse() override { collapsed_ = true; }
  void Place(Fixed x, Fixed y, bool /*new_entry*/) override {
    if (collapsed_) {
      group_.PlaceFigure(placement_, kFixedOne, kFarAway.x, kFarAway.y, false);
      return;
    }
    group_.PlaceFigure(placement_, kFixedOne, x, y, line_start_);
  }

  // As a block figure.
  FixedRect Box() const override { return shown_; }
  void Place(Fixed scale, Fixed x, Fixed y) override {
    group_.PlaceFigure(placement_, scale, x, y, true);
  }

 private:
  static Fixed Extent(Fixed from, Fixed to) {
    return static_cast<Fixed>(std::clamp<int64_t>(int64_t{to} - from, 0, kFixedMax));
  }

  FigureGroupElement& group_;
  FigurePlacement placement_;
  FixedRect shown_;
  bool starts_piece_;
  bool collapsed_ = false;
  bool line_start_ = false;
};

}  // namespace

// --- The sink

ReflowLayoutSink::ReflowLayoutSink(ReflowedPage& page)
    : page_(page),
      builder_(PushLineBuilder(page)),
      placed_elements_(*page.LayoutArena().New<GlyphElement*>(nullptr)) {}

std::span<const int32_t> ReflowLayoutSink::LinksOf(const BlockTreeNode& leaf,
                                                   uint32_t operator_index) {
  size_t count = 0;
  for (const LinkPair& pair : leaf.record.links) count += pair.operator_index == operator_index;
  if (count == 0) return {};
  int32_t* links = static_cast<int32_t*>(page_.LayoutArena().Allocate(count * sizeof(int32_t)));
  size_t n = 0;
  for (const LinkPair& pair : leaf.record.links) {
    if (pair.operator_index == operator_index) links[n++] = pair.link_index;
  }
  return {links, count};
}

bool ReflowLayoutSink::BeginShow(const GraphicsState& /*state*/, const TextPosition& position,
                                 const BlockTreeNode& leaf, const GlyphRun& run,
                                 bool duplicate, bool has_unicode, bool on_page) {
  text_group_ = nullptr;
  hide_ = false;
  run_ = &run;
  const bool figure = leaf.kind.kind == kKindFigure;
  if (duplicate && !figure) {
    // A show drawn again over the one before it takes that show's placement: once per
    // position, and only after text, since a figure's placement is no text's.
    const ContentPosition& at = position.at;
    if (page_.group_elements.IsEmpty() ||
        dynamic_cast<TextGroupElement*>(page_.group_elements.Back()) == nullptr) {
      return false;
    }
    if (duplicates_.emplace(at.run, at.operator_count, at.first_counter, at.second_counter)
            .second) {
      NewDuplicateGroup(page_, at);
    }
    return false;
  }
  // The run's user space to the capture's device space, without its translation.
  const FixedMatrix t = Linear(run.UserMatrix());
  inverse_frame_ = kIdentityMatrix;
  frame_ = kIdentityMatrix;
  frame_is_identity_ = true;
  if (!(t == kIdentityMatrix)) {
    const std::optional<FixedMatrix> inverse = InvertMatrix(t);
    if (!inverse) {
      hide_ = true;
      return true;
    }
    inverse_frame_ = Linear(*inverse);
  }
  FixedMatrix m = kIdentityMatrix;
  if (!figure) {
    const FixedMatrix tr = ConcatMatrix(Linear(run.Trm()), t);
    // The writing direction onto +x (horizontal) or +y (vertical), unless it is a pure
    // quarter turn or already there.
    if (!run.Vertical()) {
      Fixed x = tr.a;
      Fixed y = tr.b;
      const Fixed l = ReduceVectorLength(x, y);
      const bool straight = (tr.b == 0 && FixedAbs(tr.a) == kFixedOne) ||
                            (l != 0 && FixedAbs(FixedDiv(x, l)) == kFixedOne);
      if (tr.a != 0 && l != 0 && !straight) m = TurnOntoX(tr.a, tr.b);
    } else {
      Fixed x = tr.c;
      Fixed y = tr.d;
      const Fixed l = ReduceVectorLength(x, y);
      const bool straight = (tr.c == 0 && FixedAbs(tr.d) == kFixedOne) ||
                            (l != 0 && FixedAbs(FixedDiv(y, l)) == kFixedOne);
      if (tr.d != 0 && l != 0 && !straight) {
        const Fixed c = FixedDiv(y, l);
        const Fixed s = FixedDiv(x, l);
        m = {c, s, -s, c, 0, 0};
      }
    }
    // Then the piece's reading direction onto +x.
    const FixedPoint p = TransformPoint(m, {leaf.kind.dx, leaf.kind.dy});
    m = ConcatMatrix(m, TurnOntoX(p.x, p.y));
  }
  frame_ = m;
  frame_is_identity_ = m == kIdentityMatrix;
  if (!frame_is_identity_) inverse_frame_ = ConcatMatrix(Transposed(m), inverse_frame_);
  has_unicode_ = has_unicode;
  descent_ = run.DeviceLowerOffset();
  ascent_ = run.DeviceUpperOffset();
  if (!frame_is_identity_) {
    descent_ = TransformPoint(frame_, descent_);
    ascent_ = TransformPoint(frame_, ascent_);
  }
  links_ = LinksOf(leaf, position.OperatorIndex());
  hide_ = !on_page || run.Font().GlyphBoundsUnknown();
  return true;
}

void ReflowLayoutSink::HideRun(const TextPosition& position) {
  const uint32_t segment = position.RunIndex();
  const ArenaVector<uint32_t>& starts = run_->Starts();
  if (segment >= starts.Size()) return;
  const size_t end = segment + 1 < starts.Size() ? starts[segment + 1] : run_->Count();
  const size_t first = starts[segment];
  bool new_entry = true;
  ContentPosition at = position.at;
  for (size_t i = first + position.GlyphIndex(); i < end; ++i) {
    at.second_counter = static_cast<uint32_t>(i - first);
    const FixedPoint origin = run_->GlyphDevicePoint(segment, i - first, 0, 1);
    text_group_->AddGlyphOffset(at, origin, kFarAway, new_entry);
    new_entry = false;
  }
}

ContentPosition ReflowLayoutSink::GroupStart(const TextPosition& position) const {
  ContentPosition start = position.at;
  if (run_ == nullptr) return start;
  const ArenaVector<uint32_t>& starts = run_->Starts();
  const uint32_t segment = position.RunIndex();
  // Where only empty strings come before (a TJ array opening with "()" and a kerning number),
  // the string holds the operator's first glyph: the group begins with the operator, so that
  // a replay, which meets the operator at its start, finds the group there.
  if (segment < starts.Size() && starts[segment] == 0 && position.GlyphIndex() == 0) {
    start.first_counter = 0;
    start.second_counter = 0;
    start.byte = 0;
    start.flag = false;
  }
  return start;
}

bool ReflowLayoutSink::BeginRun(const TextPosition& position, const BlockTreeNode& leaf,
                                const uint8_t* begin, const uint8_t* end,
                                bool /*last_string_of_show*/, bool starts_line,
                                bool word_break, bool without_text) {
  string_by_ink_ = without_text;
  // Words parted by a gap rather than a space may still be parted by a line's end.
  if (word_break && !starts_line && pending_ != nullptr) pending_->AllowBreakAfter();
  if (begin == end) {
    text_group_ = nullptr;
    return false;
  }
  if (leaf.kind.kind == kKindFigure) {
    text_group_ = nullptr;
    PlaceFigureLeaf(leaf);
    return false;
  }
  if (text_group_ == nullptr) {
    text_group_ = &NewTextGroup(page_, GroupStart(position), frame_, inverse_frame_);
  }
  // A show without text cannot be laid out as text: it goes, as one the page cannot show.
  if (!hide_ && has_unicode_) return true;
  HideRun(position);
  return false;
}

bool ReflowLayoutSink::BeginGlyph(const TextPosition& position, const BlockTreeNode& leaf,
                                  bool /*last_glyph_of_show*/, bool first_glyph_of_line,
                                  bool reads_right_to_left) {
  if (text_group_ == nullptr || run_ == nullptr) return false;
  const uint32_t segment = position.RunIndex();
  const uint32_t glyph = position.GlyphIndex();
  // The group moves the glyph from where the page put it; the line builder measures it in
  // the layout frame.
  const FixedPoint device_origin = run_->GlyphDevicePoint(segment, glyph, 0, 1);
  FixedPoint start = device_origin;
  FixedPoint end = run_->CharacterInkDevicePoint(segment, glyph, 1, 1);
  if (!frame_is_identity_) {
    start = TransformPointSaturated(frame_, start);
    end = TransformPointSaturated(frame_, end);
  }
  // A glyph without width along the line gets the run's height as its width.
  if (std::abs(int64_t{end.x} - start.x) < 64) {
    const bool sideways = Magnitude(descent_.x) >= Magnitude(descent_.y);
    const Fixed a = sideways ? Magnitude(ascent_.x) : Magnitude(ascent_.y);
    const Fixed d = sideways ? Magnitude(descent_.x) : Magnitude(descent_.y);
    if (end.y <= start.y) {
      start.x = FixedSubSaturated(start.x, a);
      end.x = FixedAddSaturated(end.x, d);
      start.y = end.y;
    } else {
      start.x = FixedSubSaturated(start.x, d);
      end.x = FixedAddSaturated(end.x, a);
      end.y = start.y;
    }
  }
  if (!first_glyph_of_line) {
    // A glyph read right to left takes the gap on its left from the glyph read after it.
    if (pending_ != nullptr && !reads_right_to_left && !pending_->ReadsRightToLeft()) {
      // Text without characters has no spaces to break at: a gap of a fifth of its height
      // after a glyph told by its ink parts two words.
      const int64_t height = int64_t{ascent_.y} - descent_.y;
      if (pending_->ByInk() && 5 * pending_->GapTo(start) > height) pending_->AllowBreakAfter();
      pending_->ExtendTo(start);
    }
  } else {
    line_baseline_ = start.y;
    line_x_ = start.x;
  }
  if (!leaf.kind.extents || leaf.kind.extents->words[0] != 2) {
    ThrowRuntimeError(page_.Context(), kUnsupported);
  }
  const Fixed run_extent = descent_.y > 0 ? descent_.y : ascent_.y;
  const Fixed ascent = std::max(leaf.kind.extents->ascent, run_extent);
  const Fixed descent = leaf.kind.extents->descent;
  const Fixed x_adjustment = FixedNegate(descent_.x <= 0 ? descent_.x : ascent_.x);
  const GlyphPlacement placement{position.at, device_origin, x_adjustment, links_};
  const int64_t width = std::abs(int64_t{end.x} - start.x);
  // The leaf's first glyph handed on starts its piece: a run read right to left hands the
  // leaf's first position late.
  const bool starts_piece = piece_leaf_ != &leaf;
  piece_leaf_ = &leaf;
  current_glyph_ = glyph + (segment < run_->Starts().Size() ? run_->Starts()[segment] : 0);
  // A placed element is done with: the glyph takes it over, so a long run keeps as many
  // elements as the lines being assembled hold, not one per glyph.
  void* slot = placed_elements_;
  if (placed_elements_ != nullptr) {
    placed_elements_ = placed_elements_->NextPlaced();
  } else {
    slot = page_.LayoutArena().Allocate(sizeof(GlyphElement));
  }
  current_ = ::new (slot) GlyphElement(
      placed_elements_, *text_group_, placement, start.x, start.y,
      static_cast<Fixed>(std::min<int64_t>(width, kFixedMax)), ascent, descent,
      FixedSubSaturated(start.y, line_baseline_), starts_piece, first_glyph_of_line,
      end.x < start.x, reads_right_to_left);
  if (!first_glyph_of_line && pending_ != nullptr) current_->ExtendToPrevious(*pending_);
  return true;
}

void ReflowLayoutSink::AddCharacter(uint32_t c, bool last_char_of_show,
                                    bool first_char_of_line) {
  if (current_ == nullptr) return;
  current_->Classify(c);
  if (IsControlCharacter(c)) return;
  const bool dash = IsDashChar(c);
  if (dash && last_char_of_show && !hyphen_pending_) {
    HoldHyphen();
    return;
  }
  if (!dash && first_char_of_line) JoinPageLines(c);
  hyphen_pending_ = false;
}

void ReflowLayoutSink::AddSoftHyphen(bool last_glyph_of_show) {
  if (current_ == nullptr) return;
  current_->MarkRead();
  if (last_glyph_of_show) HoldHyphen();
}

void ReflowLayoutSink::HoldHyphen() {
  hyphen_pending_ = true;
  hyphen_frame_ = frame_;
  hyphen_line_x_ = line_x_;
}

bool ReflowLayoutSink::ContinuesHyphenatedWord(uint32_t c) const {
  if (pending_ == nullptr || !IsSmallLetter(c) || !(frame_ == hyphen_frame_)) return false;
  const GlyphElement& hyphen = *pending_;
  const int64_t height =
      std::max<int64_t>(int64_t{hyphen.Ascent()} + std::max<Fixed>(hyphen.Descent(), 0), 1);
  // The next line of the same column: below the hyphen's line by less than three of its
  // heights, starting where that line started, give or take an indent.
  const int64_t below = int64_t{hyphen.LayoutY()} - current_->LayoutY();
  const int64_t indent = std::abs(int64_t{current_->LayoutX()} - hyphen_line_x_);
  return below > 0 && below < 3 * height && indent <= height &&
         current_->LayoutX() < hyphen.LayoutX();
}

void ReflowLayoutSink::JoinPageLines(uint32_t c) {
  // A block may close at a line that ends in a hyphen (its spacing or fonts change there): a
  // lowercase letter that opens the next block on the next line of the column still ends the
  // word, which stays in the paragraph it began in.
  if (hyphen_pending_ && current_->StartsPiece() && ContinuesHyphenatedWord(c)) {
    current_->ContinuePiece();
  }
  if (hyphen_pending_ && !current_->StartsPiece()) {
    // A word broken at the line's end: its hyphen goes and no space comes.
    if (pending_ != nullptr) pending_->Collapse();
  } else if (pending_ != nullptr && pending_->IsVisible() && !pending_->IsCjk() &&
             !current_->IsCjk()) {
    space_pending_ = true;
  }
}

void ReflowLayoutSink::ClassifyGlyphByInk() {
  const bool unread = current_->Unread();
  if ((!unread && !string_by_ink_) || run_ == nullptr || DrawsByCharacter(run_->Font())) return;
  // A font whose codes read as controls reads its other codes as chance characters too: a
  // blank glyph may read as '.', a letter as '+'. Every glyph of such a string is what its
  // ink shows, and a hyphen read at its end says nothing either.
  hyphen_pending_ = false;
  const bool ink = GlyphDrawsInk(*run_, current_glyph_);
  current_->ClassifyByInk(ink);
  if (!ink) return;
  bool joins = unread && current_->FirstGlyphOfLine();
  // The text capture finds no lines in glyphs without text: a glyph half its height or more
  // off the line's baseline, back toward the line's start, begins the page's next line (one
  // further on is raised or lowered within the line, as a symbol set over a letter).
  const Fixed offset = current_->BaselineOffset();
  const bool back = pending_ == nullptr || current_->LayoutX() < pending_->LayoutX();
  if (!current_->FirstGlyphOfLine() && offset != 0 && back &&
      2 * int64_t{FixedAbs(offset)} >= std::max<Fixed>(current_->Ascent(), 0)) {
    line_baseline_ = FixedAddSaturated(line_baseline_, offset);
    current_->StartPageLine();
    joins = true;
  }
  // Its line follows the page's line before it as a line of letters does.
  if (joins) JoinPageLines(0);
}

void ReflowLayoutSink::HandPendingGlyph() {
  if (pending_ != nullptr) line_.push_back(pending_);
  pending_ = nullptr;
}

void ReflowLayoutSink::HandLine() {
  OrderLineForReading(line_);
  for (GlyphElement* e : line_) builder_.AddElement(*e);
  line_.clear();
}

void ReflowLayoutSink::EndGlyph(const TextPosition& /*position*/, const BlockTreeNode& /*leaf*/) {
  if (current_ == nullptr) return;
  ClassifyGlyphByInk();
  HandPendingGlyph();
  // A glyph that begins a line or piece of the page ends the line before it; a line that
  // grows past kMostHeldGlyphs goes on in pieces of that many, each read on its own.
  if (current_->FirstGlyphOfLine() || current_->StartsPiece() ||
      line_.size() >= kMostHeldGlyphs) {
    HandLine();
  }
  if (space_pending_) {
    builder_.AddElement(*page_.LayoutArena().New<SpaceElement>(builder_.SpaceWidth()));
    space_pending_ = false;
  }
  pending_ = current_;
  current_ = nullptr;
}

void ReflowLayoutSink::AddFigure(const GraphicsState& state, const TextPosition& position,
                                 const BlockTreeNode& leaf) {
  if (leaf.kind.kind == kKindFigure) {
    PlaceFigureLeaf(leaf);
    return;
  }
  FigureGroupElement& group = NewFigureGroup(page_, position.at);
  const FixedRect rect = TransformRectBounds(kUnitSquare, state.user_matrix);
  AddFigureBox(group, rect, leaf, position.at, false);
}

void ReflowLayoutSink::PlaceFigureLeaf(const BlockTreeNode& leaf) {
  if (placed_leaf_ == &leaf || !leaf.kind.rect) return;
  placed_leaf_ = &leaf;
  // The group covers the whole leaf: every operator of a figure or of a line without text
  // moves with it.
  FigureGroupElement& group = NewFigureGroup(page_, leaf.record.range.start.at);
  group.Group().high = leaf.record.range.end.at;
  AddFigureBox(group, *leaf.kind.rect, leaf, leaf.record.range.start.at, true);
}

void ReflowLayoutSink::AddFigureBox(FigureGroupElement& group, const FixedRect& rect,
                                    const BlockTreeNode& leaf, const ContentPosition& at,
                                    bool block) {
  HandPendingGlyph();
  HandLine();
  const FixedRect shown = TransformRectBounds(rect, page_.display_matrix);
  const FixedPoint origin =
      TransformPointSaturated(page_.inverse_display_matrix, {shown.x0, shown.y0});
  const FigurePlacement placement{origin, rect, LinksOf(leaf, at.operator_count)};
  const bool starts_piece = SamePosition(at, leaf.record.range.start.at);
  if (starts_piece) piece_leaf_ = &leaf;
  FigureBox* box = page_.LayoutArena().New<FigureBox>(group, placement, shown, starts_piece);
  if (block) {
    builder_.AddBlockFigure(*box);
  } else {
    builder_.AddElement(*box);
  }
}

void ReflowLayoutSink::Flush() {
  HandPendingGlyph();
  HandLine();
  current_ = nullptr;
  text_group_ = nullptr;
  run_ = nullptr;
}

}  // namespace scryva
