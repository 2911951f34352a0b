#pragma once
// Recording doubles of what the line builder places: elements that answer from a spec and keep
// every placement, and block figures that keep their scale and corner. A placement may also be
// passed on (`on_place`), as the reflow passes a glyph's to its group.

#include <functional>
#include <vector>

#include "document/reflow/layout_element.h"
#include "runtime/fixed.h"

namespace scryva::testing {

constexpr Fixed Fx(double v) { return static_cast<Fixed>(v * 65536); }

struct ElementSpec {
  Fixed width = 0;
  Fixed ascent = 0;
  Fixed descent = 0;
  Fixed baseline_offset = 0;
  bool visible = true;
  bool starts_piece = false;
  bool first_glyph_of_line = false;
  bool dash = false;
  bool cjk = false;
  bool break_after = false;
  bool may_break_before = true;
  bool may_break_after = true;
  bool right_to_left = false;
  bool wide_gap_after = false;
};

// A visible glyph 8 above and 2 below its baseline.
inline ElementSpec Glyph(double width, double ascent = 8, double descent = 2) {
  ElementSpec s;
  s.width = Fx(width);
  s.ascent = Fx(ascent);
  s.descent = Fx(descent);
  return s;
}
// A word space: invisible, a line may break after it.
inline ElementSpec Space(double width) {
  ElementSpec s;
  s.width = Fx(width);
  s.visible = false;
  s.break_after = true;
  return s;
}
inline ElementSpec StartPiece(ElementSpec s) {
  s.starts_piece = true;
  return s;
}

struct Placement {
  Fixed x = 0;
  Fixed y = 0;
  bool new_entry = false;
};

class RecordingElement final : public LayoutElement {
 public:
  explicit RecordingElement(const ElementSpec& element_spec) : spec(element_spec) {}

  bool StartsPiece() const override { return spec.starts_piece; }
  bool FirstGlyphOfLine() const override { return spec.first_glyph_of_line; }
  bool IsVisible() const override { return spec.visible && !collapsed; }
  bool IsDash() const override { return spec.dash; }
  bool IsCjk() const override { return spec.cjk; }
  bool BreakAfter() const override { return spec.break_after; }
  bool MayBreakBefore() const override { return spec.may_break_before; }
  bool MayBreakAfter() const override { return spec.may_break_after; }
  bool RightToLeft() const override { return spec.right_to_left; }
  void SetLineStart(Fixed ascent, Fixed descent) override {
    line_start = true;
    line_ascent = ascent;
    line_descent = descent;
  }
  Fixed Width() const override { return collapsed ? 0 : spec.width; }
  bool WideGapAfter() const override { return spec.wide_gap_after; }
  Fixed BaselineOffset() const override { return spec.baseline_offset; }
  Fixed Ascent() const override { return spec.ascent; }
  Fixed Descent() const override { return spec.descent; }
  void Collapse() override { collapsed = true; }
  void Place(Fixed x, Fixed y, bool new_entry) override {
    places.push_back({x, y, new_entry});
    if (on_place) on_place(*this);
  }

  ElementSpec spec;
  bool collapsed = false;
  bool line_start = false;
  Fixed line_ascent = 0;
  Fixed line_descent = 0;
  std::vector<Placement> places;
  std::function<void(RecordingElement&)> on_place;
};

class RecordingFigure final : public BlockFigure {
 public:
  explicit RecordingFigure(const FixedRect& figure_box) : box(figure_box) {}

  FixedRect Box() const override { return box; }
  void Place(Fixed placed_scale, Fixed x, Fixed y) override {
    ++place_count;
    scale = placed_scale;
    corner_x = x;
    corner_y = y;
    if (on_place) on_place(*this);
  }

  FixedRect box;
  int place_count = 0;
  Fixed scale = 0;
  Fixed corner_x = 0;
  Fixed corner_y = 0;
  std::function<void(RecordingFigure&)> on_place;
};

}  // namespace scryva::testing
