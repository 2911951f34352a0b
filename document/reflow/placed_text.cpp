#include "document/reflow/placed_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/text/glyph_run.h"
#include "document/reflow/reflowed_page.h"
#include "document/text/printable_text.h"
#include "document/text/text_capture_consumer.h"
#include "runtime/arena.h"

namespace scryva {

namespace {

struct PlacedGlyph {
  double x = 0;
  double y = 0;
  double end = 0;
  double size = 0;
  std::string text;
};

double ToDouble(Fixed v) { return v / 65536.0; }

// Captures each glyph of the layout's groups at its place in the column.
class PlacedGlyphCollector final : public TextCaptureConsumer {
 public:
  PlacedGlyphCollector(TextPageContext& context, DisplayList& content, const ReflowedPage& page,
                       std::vector<PlacedGlyph>& out)
      : TextCaptureConsumer(context, &content.Scope(), page.Placement().page, false, false,
                            &page.groups),
        width_(ToDouble(page.Placement().reflow_width)),
        out_(out) {}

  bool BeginShow(bool duplicate, bool has_unicode, bool /*on_page*/) override {
    return !duplicate && has_unicode;
  }
  void EndShow() override {}
  bool BeginRun(const uint8_t*, const uint8_t*, const CodeMapping&, bool, bool,
                RunRelation) override {
    return true;
  }
  void EndRun(bool) override {}
  bool BeginGlyph(bool, bool) override {
    const ContentRange* range = CurrentRange();
    glyph_ = nullptr;
    if (range == nullptr || !PositionInRange(Position(), *range)) return false;
    const GlyphRun& run = *CurrentGlyphRun();
    const uint32_t segment = Position().first_counter;
    const uint32_t glyph = Position().second_counter;
    const FixedPoint start = run.GlyphDevicePoint(segment, glyph, 0, 1);
    const FixedPoint end = run.CharacterInkDevicePoint(segment, glyph, 1, 1);
    const FixedPoint lower = run.DeviceLowerOffset();
    const FixedPoint upper = run.DeviceUpperOffset();
    PlacedGlyph g;
    g.x = ToDouble(start.x);
    g.y = ToDouble(start.y);
    g.end = ToDouble(end.x);
    g.size = std::max(1.0, std::abs(ToDouble(upper.y) - ToDouble(lower.y)));
    // Glyphs moved out of the column (hidden or hyphens taken away) are not shown.
    if (g.x < -1 || g.x > width_ + 1 || g.y > 1) return false;
    out_.push_back(g);
    glyph_ = &out_.back();
    return true;
  }
  void EndGlyph() override { glyph_ = nullptr; }
  void AddCharacter(uint32_t c, bool, bool) override {
    if (glyph_ != nullptr && IsPrintableCodePoint(c)) AppendUtf8(glyph_->text, c);
  }
  RunRelation ResolveAmbiguousRelation() override { return kRelationWordBreak; }
  bool GetRelationParameter() override { return false; }

 private:
  double width_;
  std::vector<PlacedGlyph>& out_;
  PlacedGlyph* glyph_ = nullptr;
};

}  // namespace

std::string PlacedText(TextPageContext& context, DisplayList& content, const ReflowedPage& page) {
  std::vector<PlacedGlyph> glyphs;
  {
    ArenaCheckpoint checkpoint(context.CaptureArena());
    PlacedGlyphCollector collector(context, content, page, glyphs);
    RunContentForTextExtract(collector, content);
  }
  // Top first; within a band of baselines, left to right.
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const PlacedGlyph& a, const PlacedGlyph& b) { return a.y > b.y; });
  struct Line {
    double y;
    double size;
    std::vector<PlacedGlyph> glyphs;
  };
  std::vector<Line> lines;
  for (const PlacedGlyph& g : glyphs) {
    if (lines.empty() || lines.back().y - g.y > 0.5 * std::min(lines.back().size, g.size)) {
      lines.push_back({g.y, g.size, {}});
    }
    lines.back().size = std::max(lines.back().size, g.size);
    lines.back().glyphs.push_back(g);
  }
  // A paragraph ends with a gap of 5 points and more below its last line: a step that far
  // beyond the closest two lines of the page (of a size with its own) starts a new one.
  double closest = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const double step = lines[i - 1].y - lines[i].y;
    if (closest == 0 || step < closest) closest = step;
  }
  std::string text;
  double previous_y = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    std::stable_sort(line.glyphs.begin(), line.glyphs.end(),
                     [](const PlacedGlyph& a, const PlacedGlyph& b) { return a.x < b.x; });
    if (i > 0 && previous_y - line.y > std::max(closest, 0.9 * line.size) + 4.0) text += '\n';
    std::string row;
    double last_end = 0;
    for (size_t k = 0; k < line.glyphs.size(); ++k) {
      const PlacedGlyph& g = line.glyphs[k];
      const bool gap = k > 0 && g.x - last_end > 0.15 * g.size;
      if (gap && !row.empty() && row.back() != ' ' && g.text != " ") row += ' ';
      row += g.text;
      last_end = std::max(g.end, g.x);
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    text += row;
    text += '\n';
    previous_y = line.y;
  }
  return text;
}

}  // namespace scryva
