#pragma once
// The page analysis of the reflow: a text capture that works on whole runs (it never walks
// glyphs), lets the base assemble runs into lines, and hands every finished line to the block
// builder. A picture becomes a line of its own, or joins a line it sits in. A page with too
// many blocks or text-showing operations stops early and becomes one whole-page leaf.

#include <cstdint>
#include <span>

#include "document/reflow/reflow_block_builder.h"
#include "document/reflow/reflow_scratch.h"
#include "document/text/text_capture_consumer.h"

namespace scryva {

// A page is analysed only while it has at most this many blocks and text-showing operations.
inline constexpr uint32_t kMaxReflowBlocks = 60;
inline constexpr uint32_t kMaxReflowShows = 10000;

// A picture placed by `matrix`: its device rectangle ({0, 0, 0, 0} when mapping the unit
// square could overflow) and that rectangle as a free box in the direction (dx, dy).
struct ImageFigure {
  FixedRect rect;
  DirectionBox box;
};
ImageFigure MakeImageFigure(const FixedMatrix& matrix, Fixed dx, Fixed dy);

class ReflowCaptureConsumer final : public TextCaptureConsumer {
 public:
  // `images` and `links` are the page's image boxes and link rectangles (ImageBoxConsumer);
  // they and `scratch` must outlive the consumer.
  ReflowCaptureConsumer(TextPageContext& page, const ContentScope* resources, int32_t page_index,
                        ReflowScratch& scratch, std::span<const FixedRect> images,
                        std::span<const FixedRect> links);

  // Flushes the last line and block, falls back to the whole page when nothing was found,
  // and stores the text orientation in the analysis.
  void EndCapturePage();

  void DrawXObject(std::string_view name) override;
  void DrawInlineImage(const RecordedOperator& image) override;
  void ShowText(const uint8_t* bytes, size_t length, TextBoundsRecord& bounds) override;
  void ShowTextArray(const PackedTextArray& array, TextBoundsRecord& bounds) override;

  bool BeginShow(bool duplicate, bool has_unicode, bool on_page) override;
  void EndShow() override {}
  bool BeginRun(const uint8_t* begin, const uint8_t* end, const CodeMapping& map,
                bool last_string_of_show, bool starts_line, RunRelation relation) override;
  void EndRun(bool stopped_early) override;
  bool BeginGlyph(bool /*last*/, bool /*first*/) override { return false; }
  void EndGlyph() override {}
  void AddCharacter(uint32_t /*c*/, bool /*last*/, bool /*first*/) override {}
  // A far gap joins the line only across a picture that fills it.
  RunRelation ResolveAmbiguousRelation() override;
  bool GetRelationParameter() override { return !figure_line_; }

  const ReflowBlockBuilder& Builder() const { return builder_; }

 private:
  // Past the limits: the whole page, and the replay stops.
  void CheckLimits();
  void AddFigure(const FixedMatrix& matrix);
  void NoteFirstContent(uint32_t operator_index);
  void FlushCaptureLine(bool at_end);
  RunRelation RelateFigureToLine(const ImageFigure& figure);
  void StartOrExtendFigureLine(const ImageFigure& figure, const TextPosition& position);
  template <class Show>
  void CaptureShowOperator(const Show& show);

  ReflowScratch& scratch_;
  std::span<const FixedRect> images_;
  ReflowBlockBuilder builder_;
  // A run was captured in the current show.
  bool text_seen_ = false;
  // The first show that captured text or the first picture; 0 until then.
  uint32_t first_content_operator_ = 0;
  // The current line was last extended by a figure and no run has ended since.
  bool figure_line_ = false;
  uint32_t show_count_ = 0;
};

}  // namespace scryva
