#pragma once
// The text of a page as the search sees it, for the commands that print text: a line break
// before a run that starts a line, a space before a run after a word break, strings drawn
// twice at one place and strings off the crop box left out. With --boxes each character is a
// line "U+XXXX X Y" instead. Given a range, only the characters inside it are printed.

#include <cstdint>
#include <string>

#include "document/text/text_capture_consumer.h"

namespace scryva::tool {

class PageTextPrinter final : public TextCaptureConsumer {
 public:
  // `range` (may be null) must outlive the printer.
  PageTextPrinter(TextPageContext& page, const ContentScope* resources, int32_t page_index,
                  bool boxes, const TextRange* range, std::string& out);

  bool BeginShow(bool duplicate, bool has_unicode, bool on_page) override;
  void EndShow() override {}
  bool BeginRun(const uint8_t* begin, const uint8_t* end, const CodeMapping& map, bool last,
                bool starts_line, RunRelation relation) override;
  void EndRun(bool /*stopped_early*/) override {}
  bool BeginGlyph(bool /*last*/, bool /*first*/) override { return true; }
  void EndGlyph() override {}
  void AddCharacter(uint32_t c, bool last, bool first) override;
  // A wide gap inside a line still separates words.
  RunRelation ResolveAmbiguousRelation() override { return kRelationWordBreak; }
  bool GetRelationParameter() override { return false; }

 private:
  bool InRange(const TextPosition& at) const;

  bool boxes_;
  const TextRange* range_;
  std::string& out_;
};

}  // namespace scryva::tool
