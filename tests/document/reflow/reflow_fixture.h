#pragma once
// The reflow analysis of a one-page fixture, summarised: its orientation, whether it fell
// back to the whole page, and each block's leaves with their ranges, rectangles, links and
// text. Fonts: F1 Helvetica (WinAnsi), F2 Helvetica Bold. XObjects: Im1 a 1 x 1 grey image,
// Mask1 an image mask, Fm1 a form that shows "form text" and draws Im1.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "content/replay/display_list_replay.h"
#include "document/reflow/reflow_page.h"
#include "document/text/recorded_text_page_source.h"
#include "document/text/text_capture_consumer.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {

struct LeafSummary {
  int32_t level = 0;
  uint32_t kind = 0;
  uint32_t word = 0;
  TextRange range;
  std::optional<FixedRect> rect;
  std::vector<LinkPair> links;
  // The characters of the range's glyphs, " " at a word break, "/" where a line starts.
  std::string text;
};

struct AnalysisSummary {
  std::optional<ErrorRecord> error;
  int32_t orientation = -1;
  bool whole_page = false;
  std::vector<std::vector<LeafSummary>> blocks;

  // Every leaf's text, leaves joined by "|" and blocks by " || ".
  std::string Texts() const {
    std::string out;
    for (const auto& block : blocks) {
      if (!out.empty()) out += " || ";
      for (size_t i = 0; i < block.size(); ++i) {
        if (i > 0) out += "|";
        out += block[i].kind == kKindFigure && block[i].text.empty() ? "[figure]" : block[i].text;
      }
    }
    return out;
  }
  size_t LeafCount() const {
    size_t n = 0;
    for (const auto& block : blocks) n += block.size();
    return n;
  }
};

// A character with its position and how its run met the line.
struct PositionedChar {
  uint32_t c;
  TextPosition at;
  bool line_start;
  bool word_break;
};

class CharRecorder final : public TextCaptureConsumer {
 public:
  CharRecorder(TextPageContext& page, const ContentScope* resources,
               std::vector<PositionedChar>& out)
      : TextCaptureConsumer(page, resources, 0, false, false), out_(out) {}
  bool BeginShow(bool duplicate, bool, bool on_page) override { return !duplicate && on_page; }
  void EndShow() override {}
  bool BeginRun(const uint8_t*, const uint8_t*, const CodeMapping&, bool, bool starts_line,
                RunRelation relation) override {
    starts_line_ = starts_line;
    word_break_ = relation == kRelationWordBreak || relation == kRelationFarGap;
    return true;
  }
  void EndRun(bool) override {}
  bool BeginGlyph(bool, bool) override { return true; }
  void EndGlyph() override {}
  void AddCharacter(uint32_t c, bool, bool first) override {
    out_.push_back({c, CurrentPosition(), starts_line_ && first, word_break_ && first});
    word_break_ = false;
  }
  RunRelation ResolveAmbiguousRelation() override { return kRelationFarGap; }
  bool GetRelationParameter() override { return false; }

 private:
  std::vector<PositionedChar>& out_;
  bool starts_line_ = false;
  bool word_break_ = false;
};

// Whether the character's glyph lies in the range, both ends' glyphs included.
inline bool GlyphInRange(const TextPosition& at, const TextRange& range) {
  auto key = [](const TextPosition& p) {
    return std::make_tuple(p.at.run, p.at.operator_count, p.at.first_counter,
                           p.at.second_counter);
  };
  return key(at) >= key(range.start) && key(at) <= key(range.end);
}

inline std::string RangeText(const std::vector<PositionedChar>& chars, const TextRange& range) {
  std::string text;
  for (const PositionedChar& c : chars) {
    if (!GlyphInRange(c.at, range)) continue;
    if (!text.empty() && c.line_start) text += '/';
    if (!text.empty() && c.word_break) text += ' ';
    text += c.c < 0x80 ? static_cast<char>(c.c) : '?';
  }
  return text;
}

inline LeafSummary SummariseLeaf(const BlockTreeNode& leaf,
                                 const std::vector<PositionedChar>& chars) {
  LeafSummary s;
  s.level = leaf.kind.level;
  s.kind = leaf.kind.kind;
  s.word = leaf.kind.word;
  s.range = leaf.record.range;
  s.rect = leaf.kind.rect;
  s.links.assign(leaf.record.links.begin(), leaf.record.links.end());
  s.text = RangeText(chars, leaf.record.range);
  return s;
}

inline AnalysisSummary AnalyseFixture(EngineContext& ctx, const PageSpec& spec) {
  AnalysisSummary summary;
  RunInEngine(ctx, [&] {
    ContentTestDocument document(ctx, spec);
    RecordedTextPageSource source(ctx, document.Document(), FontResources{}, true);
    Arena& arena = ctx.CurrentTask().TransientArena();
    TextPageContext page(ctx, document.Document(), arena, source);
    ReflowScratchHandle scratch;
    summary.error = CaptureError(ctx, [&] { scratch = ReflowPage(page, 0); });
    if (summary.error) return;
    std::vector<PositionedChar> chars;
    {
      ArenaCheckpoint checkpoint(arena);
      DisplayList& content = source.LookupPageCache(0);
      CharRecorder recorder(page, &content.Scope(), chars);
      RunContentForTextExtract(recorder, content);
    }
    summary.orientation = scratch->orientation.value_or(-1);
    summary.whole_page = scratch->whole_page_flag;
    for (const BlockTreeNode* block : scratch->SelectedTree()->children) {
      std::vector<LeafSummary> leaves;
      if (block->IsLeaf()) {
        leaves.push_back(SummariseLeaf(*block, chars));
      } else {
        for (const BlockTreeNode* leaf : block->children) {
          leaves.push_back(SummariseLeaf(*leaf, chars));
        }
      }
      summary.blocks.push_back(std::move(leaves));
    }
  });
  return summary;
}

// A string shown at (x, y) in font `font` of `size`, in a text object of its own; `matrix`
// gives the text matrix's linear part ("1 0 0 1" upright).
inline std::string ShowAt(double x, double y, const std::string& text, double size = 10,
                          const std::string& font = "F1", const std::string& matrix = "1 0 0 1") {
  char head[160];
  std::snprintf(head, sizeof head, "BT /%s %g Tf %s %g %g Tm (", font.c_str(), size,
                matrix.c_str(), x, y);
  return head + text + ") Tj ET\n";
}

// Im1 drawn over the rectangle (x, y, w, h).
inline std::string ImageAt(double x, double y, double w, double h,
                           const std::string& name = "Im1") {
  char text[160];
  std::snprintf(text, sizeof text, "q %g 0 0 %g %g %g cm /%s Do Q\n", w, h, x, y, name.c_str());
  return text;
}

// The fixture page with `content`, its fonts and XObjects, and `annots` as its Annots
// entry's value when not empty (objects 30 on are free for annotations).
inline PageSpec ReflowPageSpec(const std::string& content, const std::string& annots = "") {
  PageSpec spec;
  spec.resources =
      "<< /Font << /F1 5 0 R /F2 6 0 R >> /XObject << /Im1 7 0 R /Mask1 8 0 R /Fm1 9 0 R >> >>";
  spec.objects[5] =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  spec.objects[6] =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>";
  spec.streams[7] = {"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace "
                     "/DeviceGray /BitsPerComponent 8 >>",
                     std::string(1, '\x80')};
  spec.streams[8] = {"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true "
                     "/BitsPerComponent 1 >>",
                     std::string(1, '\x80')};
  spec.streams[9] = {"<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources "
                     "<< /Font << /F1 5 0 R >> /XObject << /Im1 7 0 R >> >> >>",
                     "BT /F1 10 Tf 72 400 Td (form text) Tj ET q 50 0 0 40 300 300 cm /Im1 Do Q\n"};
  if (!annots.empty()) spec.page_entries = "/Annots " + annots;
  spec.content = content;
  return spec;
}

// Lines of `text` at x, from y down by `step`.
inline std::string Lines(double x, double y, double step, const std::vector<std::string>& lines,
                         double size = 10, const std::string& font = "F1") {
  std::string content;
  for (size_t i = 0; i < lines.size(); ++i) content += ShowAt(x, y - step * i, lines[i], size, font);
  return content;
}

}  // namespace scryva::testing
