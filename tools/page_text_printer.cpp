#include "tools/page_text_printer.h"

#include <cstdio>

#include "content/text/glyph_run.h"
#include "document/text/printable_text.h"

namespace scryva::tool {

PageTextPrinter::PageTextPrinter(TextPageContext& page, const ContentScope* resources,
                                 int32_t page_index, bool boxes, const TextRange* range,
                                 std::string& out)
    : TextCaptureConsumer(page, resources, page_index, false, false),
      boxes_(boxes),
      range_(range),
      out_(out) {}

bool PageTextPrinter::BeginShow(bool duplicate, bool /*has_unicode*/, bool on_page) {
  return !duplicate && on_page;
}

bool PageTextPrinter::BeginRun(const uint8_t* /*begin*/, const uint8_t* /*end*/,
                               const CodeMapping& /*map*/, bool /*last*/, bool starts_line,
                               RunRelation relation) {
  // Runs after a range separate nothing: no character of theirs follows.
  if (range_ != nullptr && SixPartKeyGreater(CurrentPosition(), range_->end)) return true;
  if (!boxes_ && !out_.empty()) {
    if (starts_line) {
      out_ += '\n';
    } else if (relation == kRelationWordBreak) {
      out_ += ' ';
    }
  }
  return true;
}

// A range's end position includes its character when its end flag is set (the end of a
// selection) and not when it is clear (a caret).
bool PageTextPrinter::InRange(const TextPosition& at) const {
  return !SixPartKeyLess(at, range_->start) && SixPartKeyLess(at, range_->end);
}

void PageTextPrinter::AddCharacter(uint32_t c, bool /*last*/, bool /*first*/) {
  if (range_ != nullptr && !InRange(CurrentPosition())) return;
  if (!IsPrintableCodePoint(c)) return;
  if (!boxes_) {
    AppendUtf8(out_, c);
    return;
  }
  const TextPosition at = CurrentPosition();
  const GlyphRun& run = *CurrentGlyphRun();
  const size_t glyph = run.Starts()[at.RunIndex()] + at.GlyphIndex();
  // Where the glyph's own origin lies: in vertical writing the pen stands above the glyph.
  const GlyphRecord& record = run.At(glyph);
  const FixedPoint pen = run.CharacterTextPoint(glyph, at.CharIndex(), at.char_count, true);
  const FixedPoint origin = TransformPoint(
      run.RunMatrix(), {pen.x + record.placement.x - record.origin.x,
                        pen.y + record.placement.y - record.origin.y});
  char line[64];
  std::snprintf(line, sizeof line, "U+%04X %.2f %.2f\n", c, origin.x / 65536.0,
                origin.y / 65536.0);
  out_ += line;
}

}  // namespace scryva::tool
