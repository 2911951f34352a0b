#pragma once
// The consumer that captures a page's text instead of drawing it. Every shown string becomes a
// run of glyphs and normalised characters with their TextPositions; a run that repeats the
// previous one (text drawn twice for a bold or shadow effect) or lies off the crop box is
// flagged; each run is related to the line being assembled. The operations of a right-to-left
// line are held until the line ends and passed on in reading order (held_line.h). The derived
// consumers (search, selection, reflow, the developer tool) receive the results through the
// operations below and stop a capture early by throwing {"TextExtract", 0}
// (ThrowTextExtractStop), which RunContentForTextExtract swallows.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "content/consumer/content_consumer.h"
#include "document/text/capture_line_state.h"
#include "document/text/captured_run.h"
#include "document/text/held_line.h"
#include "document/text/line_reading_plan.h"
#include "document/text/run_relation.h"
#include "document/text/text_page_context.h"
#include "document/text/text_position.h"
#include "runtime/fixed_rect.h"

namespace scryva {

// A glyph keeps at most this many characters: the character index is a byte.
inline constexpr size_t kMaxGlyphChars = 255;

[[noreturn]] void ThrowTextExtractStop(EngineContext& ctx);

class TextCaptureConsumer : public ContentConsumer {
 public:
  // `resources` are the page content's; `positions` (may be null) is a sorted range list whose
  // segment moves place the text where a layout put it.
  TextCaptureConsumer(TextPageContext& page, const ContentScope* resources, int32_t page_index,
                      bool fold_case, bool fold_quotes,
                      const ChunkedSequence<ContentRange>* positions = nullptr);

  // Nothing is painted.
  bool IsBoxVisible(const FixedRect& box, bool stroke) override;
  void PaintPath(ReplayCursor& cursor, bool visible, PathPointPosition first,
                 PathPointPosition end, bool stroke, int32_t fill_rule,
                 int32_t clip_rule) override;
  // Other operations meet a left-to-right line's text where the content puts them: the line
  // is passed on first. A right-to-left line stays held over paths and marked content, whose
  // words often come one to a span.
  void BeginMarkedContent(const MarkedContentOp& marked) override;
  void EndMarkedContent() override;
  // Figures end the held line.
  void DrawInlineImage(const RecordedOperator& image) override;
  // A form whose content is malformed keeps the text before the fault; the page goes on.
  void RunForm(std::string_view name, const FixedMatrix& matrix, const FixedRect& box) override;
  void DrawXObject(std::string_view name) override;
  void PaintShading(std::string_view name) override;
  void ShowText(const uint8_t* bytes, size_t length, TextBoundsRecord& bounds) override;
  void ShowTextArray(const PackedTextArray& array, TextBoundsRecord& bounds) override;
  FontCache* GetFontCache() override;
  Type3FontMaker GetType3FontMaker() override;
  DocumentColorContext* GetListParameter() override;

  // --- What the derived consumers receive. The "last" flags hold only for the operator's last
  // string, its last glyph and that glyph's last character; the "first" flags only for a run
  // that starts a line, its first glyph and that glyph's first character.
  // Whether to capture a text-showing operation.
  virtual bool BeginShow(bool duplicate, bool has_unicode, bool on_page) = 0;
  virtual void EndShow() = 0;
  // Whether to walk the run's glyphs; [begin, end) is its string.
  virtual bool BeginRun(const uint8_t* begin, const uint8_t* end, const CodeMapping& map,
                        bool last_string_of_show, bool starts_line, RunRelation relation) = 0;
  // `stopped_early` only when {"TextExtract", 0} left the glyph walk.
  virtual void EndRun(bool stopped_early) = 0;
  // Whether to add the glyph's characters.
  virtual bool BeginGlyph(bool last_glyph_of_show, bool first_glyph_of_line) = 0;
  // Called for every glyph, also when BeginGlyph refused.
  virtual void EndGlyph() = 0;
  virtual void AddCharacter(uint32_t c, bool last_char_of_show, bool first_char_of_line) = 0;
  // A glyph whose characters are only soft hyphens: it adds no character (a word matches
  // without it), but at the operation's end it may break a word at the line's end, as a
  // hyphen held there does.
  virtual void AddSoftHyphen(bool /*last_glyph_of_show*/) {}
  // The relation to use where the gap is too wide to decide (kRelationFarGap).
  virtual RunRelation ResolveAmbiguousRelation() = 0;
  // True allows kRelationRuby.
  virtual bool GetRelationParameter() = 0;

  // --- State the derived consumers read.
  TextPosition CurrentPosition() { return {Position(), glyph_char_count_}; }
  // Null outside a text-showing operation.
  const GlyphRun* CurrentGlyphRun() const { return glyph_run_; }
  // Null outside a run.
  const CapturedRun* CurrentCapturedRun() const { return captured_run_; }
  CaptureLineState& LineState() { return line_; }
  const FixedRect& CropBox() const { return crop_box_; }
  TextPageContext& PageContext() const { return page_; }
  // While a held right-to-left line is passed on: its operations come in reading order, not
  // in the order of the content, so a position past some limit says nothing of those after.
  bool PassingHeldLine() const { return passing_held_; }
  // While a run with right-to-left letters is walked: its glyphs come in reading order, each
  // with its own position, so a glyph past some limit says nothing of the run's others.
  bool WalkingInReadingOrder() const { return walking_in_reading_order_; }
  // While a show's strings of a right-to-left line are walked in reading order: a string past
  // some limit says nothing of the show's others.
  bool WalkingStringsInReadingOrder() const { return walking_strings_in_reading_order_; }
  // The current glyph reads right to left (it lies outside the run's stretches of digits and
  // Latin): a layout of the text sets it from the right.
  bool GlyphReadsRightToLeft() const { return mirror_brackets_; }
  // Passes on the held line's operations in reading order; the content's end, forms and
  // figures call it, as does any consumer that must see the text before what comes next.
  void FlushHeldLine();

 protected:
  // A consumer that must meet the operations in the content's order (one that suspends at
  // content positions) holds no lines.
  void KeepContentOrder() { hold_lines_ = false; }

 private:
  // Passes on a held line without right-to-left text.
  void SettleHeldLine();
  void CaptureShow(const ShownText& text, const TextBoundsRecord& bounds);
  static void AppendShown(GlyphRun& run, const ShownText& text, FixedMatrix& tm,
                          TextBoundsRecord& record);
  // BeginShow, the walk of the run's strings unless refused, EndShow. A plan, when given,
  // says which glyphs of which strings to walk, in that order.
  void PassOnShow(const GlyphRun& run, const CodeMapping& map, const ShownText& text,
                  bool duplicate, bool on_page, const ShowStretch* plan = nullptr);
  void WalkShow(const GlyphRun& run, const CodeMapping& map, const ShownText& text, bool skip,
                const ShowStretch* plan);
  // Walks the string's glyphs in their drawn order, in reading order when it holds
  // right-to-left letters, or as `steps` says.
  void CaptureGlyphRun(const uint8_t* begin, const uint8_t* end, uint32_t glyph_count,
                       const CodeMapping& map, bool last, bool skip,
                       const std::vector<GlyphStep>* steps = nullptr);
  void CaptureGlyph(const uint8_t*& cursor, const uint8_t* end, const CodeMapping& map,
                    bool last_glyph, bool first_glyph);
  // Glyphs in the order they are read, not drawn.
  void CaptureGlyphsInReadingOrder(const std::vector<GlyphStep>& steps, const uint8_t* end,
                                   const CodeMapping& map, bool last, bool starts_line);
  bool IsRunOnPage(const GlyphRun& run) const;

  TextPageContext& page_;
  CaptureLineState line_;
  const GlyphRun* glyph_run_ = nullptr;
  const CapturedRun* captured_run_ = nullptr;
  bool fold_case_;
  bool fold_quotes_;
  uint8_t glyph_char_count_ = 0;
  bool mirror_brackets_ = false;
  bool walking_in_reading_order_ = false;
  bool walking_strings_in_reading_order_ = false;
  // The stretch of a planned line walked last read left to right.
  bool left_to_right_stretch_before_ = false;
  RunSignature previous_;
  FixedRect crop_box_;
  HeldLine held_;
  bool hold_lines_ = true;
  bool passing_held_ = false;
};

// Runs a form through the base consumer; a form whose content is malformed or unsupported
// keeps what came before the fault and the page goes on. Other errors pass on.
void RunFormKeepingPage(ContentConsumer& consumer, std::string_view name,
                        const FixedMatrix& matrix, const FixedRect& box);

// Replays the content into the consumer; {"TextExtract", 0} ends it quietly, every other
// error reaches the caller.
void RunContentForTextExtract(TextCaptureConsumer& consumer, DisplayList& content);

}  // namespace scryva
