#pragma once
// Element streams for the reflow layout drawn from a string of choices (random in the property
// test, fuzzed in the fuzz target), laid out on a reflowed page and checked against what the
// layout promises:
// - every element and figure is placed exactly once;
// - a line's visible elements lie within [5.0, 5.0 + line width] unless it had no break point;
// - each baseline lies the line's largest ascent plus the previous line's largest descent
//   below the previous one, 5.0 more after a paragraph;
// - paginated, no line at most a screen high straddles a screen boundary or rises over the
//   line before it, and the offsets and link boxes of a line move by exactly its shift;
// - the height covers the deepest visible element;
// - the finished page's groups are in content order with their moves, and no two boxes of a
//   link that follow each other still touch.
// Checks that need exact depths are left out once a sum reaches the edge of the 16.16 range
// (there the layout stacks and saturates instead).

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "document/reflow/glyph_placement_group.h"
#include "document/reflow/reflow_line_builder.h"
#include "document/reflow/reflow_pagination.h"
#include "document/reflow/reflowed_page.h"
#include "runtime/counted_handle.h"
#include "tests/document/reflow/layout_doubles.h"

namespace scryva::testing {

// Reads choices front to back; past their end, zeros.
class ChoiceReader {
 public:
  ChoiceReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{U8()} << (8 * i);
    return v;
  }
  bool Done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class LayoutStream {
 public:
  static constexpr size_t kMaxItems = 400;

  LayoutStream(EngineContext& ctx, ChoiceReader& choices) : choices_(choices) {
    ReflowPlacement placement;
    placement.reflow_width = PickWidth();
    placement.reflow_height = PickScreen();
    // Annots [link, widget, link].
    const std::vector<std::optional<FixedRect>> links{
        FixedRect{Fx(-2000), Fx(-2000), Fx(2000), Fx(2000)}, std::nullopt,
        FixedRect{0, Fx(-60), Fx(60), 0}};
    page_ = MakeCounted<ReflowedPage>(ctx, ctx, placement,
                                      std::span<const std::optional<FixedRect>>(links));
    builder_ = &PushLineBuilder(*page_);
  }

  ReflowedPage& Page() { return *page_; }

  // Lays the stream out and checks it; the failures, one a line (empty when none).
  std::string Run() {
    Generate();
    builder_->Finish();
    CheckPlacements();
    Snapshot();
    page_->height = static_cast<Fixed>(std::max<int64_t>(0, -int64_t{builder_->Depth()}));
    PaginateReflowedPage(*page_);
    CheckMoves();
    FinishReflowLayout(*page_);
    CheckFinished();
    return failures_.str();
  }

 private:
  // What happened to one element or figure, in placement order.
  struct Placed {
    RecordingElement* element = nullptr;
    RecordingFigure* figure = nullptr;
    GroupElement* group = nullptr;
    int32_t line = -1;
    Fixed figure_width = 0;
  };
  struct Entry {
    GroupElement* group;
    size_t index;
    int32_t line;
    Fixed dy;
  };

  Fixed PickSize() {
    switch (choices_.U8() % 16) {
      case 0: return 0;
      case 1: return -Fx(5);
      case 2: return Fx(1000);
      case 3: return kFixedMax;
      case 4: return static_cast<Fixed>(choices_.U32());
      case 5: return 1;
      default: return Fx(1 + choices_.U8() % 60);
    }
  }
  Fixed PickWidth() {
    switch (choices_.U8() % 8) {
      case 0: return Fx(4);
      case 1: return Fx(10.5);
      case 2: return static_cast<Fixed>(choices_.U32());
      case 3: return kFixedMax;
      default: return Fx(60 + choices_.U8());
    }
  }
  Fixed PickScreen() {
    switch (choices_.U8() % 8) {
      case 0:
      case 1: return 0;
      case 2: return Fx(100);
      case 3: return -Fx(100);
      case 4: return static_cast<Fixed>(choices_.U32());
      case 5: return 1;
      case 6: return -Fx(7 + choices_.U8() % 200);
      default: return Fx(7 + choices_.U8() % 200);
    }
  }
  Fixed PickOffset() {
    const uint8_t c = choices_.U8();
    if (c < 200) return 0;
    if (c < 240) return Fx(static_cast<int>(c % 9) - 4);
    return static_cast<Fixed>(choices_.U32());
  }
  std::vector<int32_t> PickLinks() {
    switch (choices_.U8() % 4) {
      case 0: return {0};
      case 1: return {2};
      case 2: return {0, 2};
      default: return {};
    }
  }
  ContentPosition NextPosition() { return {0, ++op_, 0, 0, 0, false}; }

  void Generate() {
    bool need_piece = true;
    TextGroupElement* text = nullptr;
    for (size_t n = 0; n < kMaxItems && !choices_.Done(); ++n) {
      const uint8_t op = choices_.U8();
      if (op % 16 == 0) {
        need_piece = true;
        continue;
      }
      if (op % 16 == 1) {
        AddFigure();
        need_piece = true;
        continue;
      }
      if (op % 16 == 2 && !need_piece) {
        // An inserted word space: placed, but it moves nothing of the page.
        elements_.emplace_back(Space(1 + choices_.U8() % 8));
        builder_->AddElement(elements_.back());
        continue;
      }
      const ContentPosition position = NextPosition();
      if (need_piece || text == nullptr) {
        text = &NewTextGroup(*page_, position, kIdentityMatrix, kIdentityMatrix);
      }
      AddGlyph(*text, position, need_piece);
      need_piece = false;
    }
  }

  void AddGlyph(TextGroupElement& group, const ContentPosition& position, bool starts_piece) {
    const uint8_t flags = choices_.U8();
    ElementSpec s;
    s.width = PickSize();
    s.ascent = PickSize();
    s.descent = PickSize();
    s.baseline_offset = PickOffset();
    s.visible = (flags & 7) != 0;
    s.starts_piece = starts_piece;
    s.first_glyph_of_line = (flags & 8) != 0;
    s.cjk = (flags & 16) != 0;
    s.break_after = (flags & 32) != 0;
    s.may_break_before = (flags & 64) != 0 || (flags & 3) != 0;
    s.may_break_after = (flags & 128) != 0 || (flags & 5) != 0;
    s.right_to_left = (flags & 0x7C) == 0x7C;
    s.wide_gap_after = (flags & 0x0F) == 0x0F;
    RecordingElement& e = elements_.emplace_back(s);
    links_.push_back(PickLinks());
    const std::vector<int32_t>& links = links_.back();
    e.on_place = [this, &group, position, &links](RecordingElement& placed) {
      const Placement& p = placed.places.back();
      const size_t before = group.EntryCount();
      group.PlaceGlyph({position, {0, 0}, 0, links}, p.x, p.y, p.new_entry, placed.spec.width,
                       placed.spec.ascent, placed.spec.descent, placed.line_start,
                       placed.line_ascent, placed.line_descent);
      const int32_t line = page_->current_line_index;
      if (group.EntryCount() > before) {
        entries_.push_back({&group, group.EntryCount() - 1, line, group.Moves().Back().dy});
      }
      log_.push_back({&placed, nullptr, &group, line, 0});
    };
    builder_->AddElement(e);
  }

  void AddFigure() {
    const Fixed w = PickSize();
    const Fixed h = PickSize();
    const FixedRect box{0, 0, w, h};
    FigureGroupElement& group = NewFigureGroup(*page_, NextPosition());
    RecordingFigure& f = figures_.emplace_back(box);
    links_.push_back(PickLinks());
    const std::vector<int32_t>& links = links_.back();
    f.on_place = [this, &group, &links, w](RecordingFigure& placed) {
      group.PlaceFigure({{0, 0}, placed.box, links}, placed.scale, placed.corner_x,
                        placed.corner_y, true);
      log_.push_back({nullptr, &placed, &group, page_->current_line_index, w});
    };
    builder_->AddBlockFigure(f);
  }

  void Fail(const std::string& what) {
    if (++failure_count_ <= 8) failures_ << what << "\n";
  }

  static int64_t NonNegative(Fixed v) { return std::max<Fixed>(v, 0); }
  static bool BreakPair(const LayoutElement& p, const LayoutElement& e) {
    return (p.BreakAfter() || (p.IsCjk() && !e.IsCjk())) && p.MayBreakAfter() &&
           e.MayBreakBefore() && e.IsVisible();
  }

  // The placed lines in order, each element of a line after the one that started it; a
  // figure is a line of its own.
  std::vector<std::vector<const Placed*>> Lines() const {
    std::vector<std::vector<const Placed*>> lines;
    for (const Placed& p : log_) {
      if (p.figure != nullptr || p.element->line_start || lines.empty() ||
          lines.back()[0]->figure != nullptr) {
        lines.push_back({&p});
      } else {
        lines.back().push_back(&p);
      }
    }
    return lines;
  }

  static int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

  void CheckPlacements() {
    for (const RecordingElement& e : elements_) {
      if (e.places.size() != 1) Fail("an element was placed " + std::to_string(e.places.size()) + " times");
    }
    for (const RecordingFigure& f : figures_) {
      if (f.place_count != 1) Fail("a figure was placed " + std::to_string(f.place_count) + " times");
      if (f.scale < 0 || f.scale > kFixedOne) Fail("a figure's scale is " + std::to_string(f.scale));
    }
    saturated_ = builder_->Depth() == kDepthLimit;
    const int64_t lw = builder_->LineWidth();
    const int64_t left = kReflowMargin;
    const int64_t right = left + lw;
    bool has_previous = false;
    int64_t previous_baseline = 0;
    int64_t previous_descent = 0;
    bool paragraph = false;
    for (const auto& line : Lines()) {
      if (line[0]->figure != nullptr) {
        const RecordingFigure& f = *line[0]->figure;
        const int64_t placed_w = FixedMul(f.scale, std::max<Fixed>(line[0]->figure_width, 0));
        if (f.corner_x < left || f.corner_x + placed_w > right + 1) Fail("a figure lies off the column");
        has_previous = false;
        continue;
      }
      bool breakable = false;
      for (size_t k = 1; k < line.size(); ++k) {
        breakable = breakable || BreakPair(*line[k - 1]->element, *line[k]->element);
      }
      // The line's band, measured as the builder is meant to.
      int64_t base = line[0]->element->BaselineOffset();
      int64_t ascent = 0;
      int64_t descent = 0;
      bool visible = false;
      for (const Placed* p : line) {
        const RecordingElement& e = *p->element;
        if (e.FirstGlyphOfLine()) base = e.BaselineOffset();
        if (!e.IsVisible()) continue;
        visible = true;
        const int64_t offset = e.BaselineOffset() - base;
        ascent = std::max(ascent, NonNegative(e.Ascent()) + offset);
        descent = std::max(descent, NonNegative(e.Descent()) - offset);
        const int64_t w = NonNegative(e.Width());
        const int64_t x = e.places[0].x - (e.RightToLeft() ? w : 0);
        if (breakable && (x < left || x + w > right)) {
          Fail("a visible element of a breakable line lies at " + std::to_string(x) + " + " +
               std::to_string(w) + " outside the column of " + std::to_string(lw));
        }
      }
      paragraph = paragraph || line[0]->element->StartsPiece();
      if (!visible) continue;
      const int64_t baseline = line[0]->element->places[0].y;
      if (has_previous && !saturated_ && ascent < kFixedMax && descent < kFixedMax) {
        const int64_t expected = previous_descent + ascent + (paragraph ? kParagraphGap : 0);
        if (previous_baseline - baseline != expected) {
          Fail("a baseline lies " + std::to_string(previous_baseline - baseline) +
               " below the one before, not " + std::to_string(expected));
        }
      }
      previous_baseline = baseline;
      has_previous = true;
      previous_descent = descent;
      paragraph = false;
    }
  }

  void Snapshot() {
    for (const LineRecord& r : page_->line_records) {
      records_.push_back(r);
      if (r.top > kFixedMax / 2 || r.top - r.height < kFixedMin / 2) saturated_ = true;
    }
    for (const Placed& p : log_) {
      if (p.figure != nullptr) figure_ty_[p.group] = p.group->Group().matrix.ty;
    }
    for (ReflowLinkRecord* link : page_->link_records) {
      if (link == nullptr) continue;
      for (size_t i = 0; i < link->boxes.Size(); ++i) {
        const FixedRect& b = link->boxes[i];
        boxes_.push_back({link, i, b, link->line_indexes[i]});
        if (b.y0 < kFixedMin / 2 || b.y1 > kFixedMax / 2) saturated_ = true;
      }
    }
    for (const Entry& e : entries_) {
      if (e.dy > kFixedMax / 2 || e.dy < kFixedMin / 2) saturated_ = true;
    }
  }

  void CheckMoves() {
    if (saturated_) return;
    // Each line's move, as its first offset shows it; every other offset and box of the line
    // must agree.
    std::map<int32_t, int64_t> moves;
    const auto agree = [&](int32_t line, int64_t move, const char* what) {
      auto [at, fresh] = moves.emplace(line, move);
      if (!fresh && at->second != move) {
        Fail(std::string(what) + " of line " + std::to_string(line) + " moved by " +
             std::to_string(move) + ", the line by " + std::to_string(at->second));
      }
    };
    for (const Entry& e : entries_) {
      agree(e.line, int64_t{e.group->Moves()[e.index].dy} - e.dy, "an offset");
    }
    for (const auto& [group, ty] : figure_ty_) {
      for (const Placed& p : log_) {
        if (p.group == group) agree(p.line, int64_t{group->Group().matrix.ty} - ty, "a figure");
      }
    }
    for (const Box& b : boxes_) {
      const FixedRect& now = b.link->boxes[b.index];
      agree(b.line, int64_t{now.y0} - b.before.y0, "a link box");
      agree(b.line, int64_t{now.y1} - b.before.y1, "a link box");
    }
    const int64_t screen = page_->Placement().reflow_height;
    if (screen == 0 || records_.empty()) return;
    const int64_t s = screen > 0 ? screen : -int64_t{screen};
    const int64_t height = page_->height;
    for (size_t i = 0; i < records_.size(); ++i) {
      const LineRecord& r = records_[i];
      const int64_t d = moves.count(static_cast<int32_t>(i)) ? moves[static_cast<int32_t>(i)] : 0;
      const int64_t top = r.top + d;
      const int64_t bottom = r.top - r.height + d;
      const bool apart_before = i == 0 || r.top <= records_[i - 1].top - records_[i - 1].height;
      const bool apart_after = i + 1 == records_.size() || records_[i + 1].top <= r.top - r.height;
      if (i > 0 && apart_before) {
        const LineRecord& q = records_[i - 1];
        const int64_t dq = moves.count(static_cast<int32_t>(i - 1)) ? moves[static_cast<int32_t>(i - 1)] : 0;
        if (top > q.top - q.height + dq) Fail("line " + std::to_string(i) + " rose over the line before it");
      }
      if (r.height > s || !apart_before || !apart_after) continue;
      // The boundaries: -k s from the top, or k s above the bottom, k >= 1.
      const int64_t base = screen > 0 ? 0 : -height;
      const int64_t above_bottom = bottom - base;
      int64_t m = FloorDiv(above_bottom, s) + 1;
      if (screen > 0 && m > -1) continue;
      if (screen < 0) m = std::max<int64_t>(m, 1);
      const int64_t boundary = base + m * s;
      if (bottom < boundary && boundary < top) {
        Fail("line " + std::to_string(i) + " [" + std::to_string(bottom) + ", " +
             std::to_string(top) + "] straddles the boundary at " + std::to_string(boundary));
      }
    }
    final_moves_ = moves;
  }

  void CheckFinished() {
    if (!page_->layout_items.IsEmpty() || !page_->group_elements.IsEmpty()) {
      Fail("the layout's working lists were left");
    }
    const ContentRange* previous = nullptr;
    for (const ContentRange& g : page_->groups) {
      if (previous != nullptr && CompareSixPartKeys(previous->low.Key(), g.low.Key()) > 0) {
        Fail("the groups are out of content order");
      }
      for (uint32_t i = 0; i < g.move_count; ++i) {
        if (!(g.moves[i].matrix == g.matrix)) Fail("a move is read in another matrix");
      }
      previous = &g;
    }
    for (ReflowLinkRecord* link : page_->link_records) {
      if (link == nullptr) continue;
      for (size_t i = 1; i < link->boxes.Size(); ++i) {
        const FixedRect& p = link->boxes[i - 1];
        const FixedRect& q = link->boxes[i];
        const int64_t gap_x = std::abs(int64_t{p.x1} - q.x0);
        const int64_t gap_y = std::abs(int64_t{p.y0} - q.y1);
        if ((p.y0 == q.y0 && p.y1 == q.y1 && gap_x < 16 * kFixedOne) ||
            (p.x0 == q.x0 && p.x1 == q.x1 && gap_y < 16 * kFixedOne)) {
          Fail("two touching link boxes were left apart");
        }
      }
    }
    if (saturated_) return;
    const int64_t height = page_->height;
    for (const Placed& p : log_) {
      const int64_t d = page_->Placement().reflow_height == 0 || !final_moves_.count(p.line)
                            ? 0
                            : final_moves_.at(p.line);
      int64_t bottom = 0;
      if (p.figure != nullptr) {
        bottom = int64_t{p.figure->corner_y} + d;
      } else {
        if (!p.element->IsVisible()) continue;
        bottom = int64_t{p.element->places[0].y} + d - NonNegative(p.element->Descent());
      }
      if (height < kFixedMax && bottom < -height) {
        Fail("an element reaches " + std::to_string(-bottom) + " below the top, past the height " +
             std::to_string(height));
      }
    }
  }

  struct Box {
    ReflowLinkRecord* link;
    size_t index;
    FixedRect before;
    int32_t line;
  };

  ChoiceReader& choices_;
  ReflowedPageHandle page_;
  ReflowLineBuilder* builder_ = nullptr;
  uint32_t op_ = 0;
  std::deque<RecordingElement> elements_;
  std::deque<RecordingFigure> figures_;
  std::deque<std::vector<int32_t>> links_;
  std::vector<Placed> log_;
  std::vector<Entry> entries_;
  std::vector<LineRecord> records_;
  std::map<GroupElement*, Fixed> figure_ty_;
  std::vector<Box> boxes_;
  std::map<int32_t, int64_t> final_moves_;
  bool saturated_ = false;
  std::ostringstream failures_;
  int failure_count_ = 0;
};

}  // namespace scryva::testing
