#pragma once
// The consumer that draws: painting operators become coverage, alpha and colour painted into
// the render context's painter inside its clip. A clip path replays the rest of its range at
// once under the new clip; a form or group that needs a buffer of its own is drawn into a
// layer and composed back.

#include <cstdint>
#include <optional>

#include "content/consumer/content_consumer.h"
#include "content/render/paint_color.h"
#include "content/render/render_context.h"
#include "content/render/render_notifier.h"
#include "content/render/type3_glyph_render.h"
#include "pdf/objects/optional_object.h"
#include "raster/packed_path.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class GlyphRun;
class GlyphRunPieces;
class GroupPainter;
class PaintSource;
class PdfObject;
struct PdfValue;
struct Type3FontChain;

class PageRenderer : public ContentConsumer {
 public:
  // `run` numbers the positions of this run (-1 for appearances, glyphs and cells).
  PageRenderer(RenderContext& render, int32_t run, const ContentScope* resources,
               RenderNotifier& notifier,
               const ChunkedSequence<ContentRange>* ranges = nullptr);

  void ApplyExtGState(const ParsedExtGState& entries) override;
  bool IsBoxVisible(const FixedRect& box, bool stroke) override;
  void PaintPath(ReplayCursor& cursor, bool visible, PathPointPosition first,
                 PathPointPosition end, bool stroke, int32_t fill_rule,
                 int32_t clip_rule) override;
  void RunForm(std::string_view name, const FixedMatrix& matrix, const FixedRect& box) override;
  void DrawXObject(std::string_view name) override;
  void DrawInlineImage(const RecordedOperator& image) override;
  void PaintShading(std::string_view name) override;
  void ShowText(const uint8_t* bytes, size_t length, TextBoundsRecord& bounds) override;
  void ShowTextArray(const PackedTextArray& array, TextBoundsRecord& bounds) override;
  void RunList(DisplayList& list, const PdfObject* group, const FixedRect* box) override;
  void EndTextObject(ReplayRange& range, ReplayCursor& cursor) override;
  // Malformed operators in a list it drew: one notice per kind for the page.
  void NoteMalformedOperators(uint32_t kinds) override {
    notifier_.NotifyMalformedOperators(kinds);
  }
  void NoteSkippedForm() override { notifier_.Notify(kNoticeFormRecurs); }
  PathSink* GetPathSink() override { return &sink_; }
  FontCache* GetFontCache() override { return render_.fonts; }
  Type3FontMaker GetType3FontMaker() override { return MakeType3Font; }
  DocumentColorContext* GetListParameter() override { return render_.colors; }

  // Called with the area painted since the last report; the page renderer does nothing.
  virtual void ReportPaintedArea(const IntRect& area);

  RenderContext& Render() const { return render_; }
  // The tiling patterns whose cells are being drawn, innermost first: a cell that uses one of
  // them again is not drawn.
  struct PatternChain {
    const PdfValue* pattern;
    const PatternChain* outer;
  };
  void SetOuterPatterns(const PatternChain* chain) { patterns_ = chain; }
  // The Type 3 fonts whose glyphs are being drawn around this run (a glyph's own renderer).
  void SetType3Fonts(const Type3FontChain* chain) { type3_fonts_ = chain; }
  // Clips whose work moved to a fresh stack (a ClipTask) in this run.
  uint32_t ClipTaskCount() const { return clip_tasks_; }
  // Clip levels opened in this run: clip paths that directly follow one another share one.
  uint32_t ClipLevelCount() const { return clip_levels_; }

 protected:
  // False for a whole run; with a range list, true when the list is exhausted or the
  // current position lies outside the current range.
  bool IsOutsideCurrentRange();

 private:
  const FixedMatrix* UsableInverseMatrix();
  void FillPath(PathPointPosition first, PathPointPosition end, bool even_odd);
  // `emphasis` darkens the colour in a run restricted to ranges (see PaintCoverage).
  void StrokePath(PathPointPosition first, PathPointPosition end, bool emphasis = false);
  void StrokePathPiece(PathPointPosition first, PathPointPosition end, bool emphasis);
  // Paints coverage x alpha x colour into the painter within `rect` and the clip. With
  // `emphasis` in a run restricted to ranges (the reflow view draws text so), a solid colour
  // is darkened: halved on an additive target, raised by 0.2 on a subtractive one.
  void PaintCoverage(const IntRect& rect, PaintSource& coverage, bool stroke,
                     bool emphasis = false);
  // The same without knockout work.
  void PaintCoverageDirectly(const IntRect& rect, PaintSource& coverage, bool stroke,
                             bool emphasis);
  // The same in a solid colour.
  void PaintSolidCoverage(const IntRect& rect, PaintSource& coverage, bool stroke,
                          const PaintColor& colour);
  // The same in a Pattern colour (pattern_paint.cpp): the pattern's paint, or a notice. When
  // the colour names no usable pattern, `colour` becomes the colour given beside the name
  // (darkened with `darken`), no longer a pattern, for the caller to paint.
  void PaintPatternCoverage(const IntRect& rect, PaintSource& coverage, bool stroke,
                            bool darken, PaintColor& colour);
  // The current fill or stroke colour's pattern: a dictionary of a known PatternType; none
  // when the colour names none or its Pattern resource lacks the name. Runtime code 2 for an
  // entry that is not such a dictionary.
  OptionalObject FindCurrentPattern(bool stroke);
  // The paint of `pattern` over `rect`; null when it cannot be built. A tiling pattern sets
  // `cells` to the layer its cells were drawn into instead, to be composed through the
  // coverage.
  PaintSource* CreatePatternPaint(const IntRect& rect, bool stroke, const PdfObject& pattern,
                                  GroupPainter*& cells);
  PaintSource* CreateTilingPaint(const IntRect& rect, bool stroke, const PdfObject& pattern,
                                 GroupPainter*& cells);
  // The matrix from the pattern space's default (the base of the page, form or cell) to the
  // device, moved as a range moves the content it paints.
  FixedMatrix PatternBaseMatrix();
  // Applies a clip and replays the rest of the range under it, on a ClipTask when this
  // task's stack is nearly used.
  void ApplyPendingClip(ReplayCursor& cursor, bool visible, PathPointPosition first,
                        PathPointPosition end, int32_t clip_rule);
  void ApplyClipAndReplay(ReplayCursor& cursor, bool visible, PathPointPosition first,
                          PathPointPosition end, int32_t clip_rule);
  friend class ClipTask;
  // Whether a soft-edged clip over `rect` of `parent` may draw its content straight into it
  // (see InPlaceClip): the clip is large enough to be worth it, the painter's pixels suit, no
  // knockout work is tracked, and nothing drawn from the current resources can read the
  // backdrop.
  bool ClipMayDrawInPlace(const GroupPainter& parent, const IntRect& rect);
  void ComposeLayer(PaintSource* mask, GroupPainter& parent, GroupPainter& layer, Fixed alpha,
                    int32_t blend_mode);
  void AddPaintedArea(const IntRect& rect);
  void ReportPaintProgress();
  // Text (text_painter.cpp): `append` adds the operator's glyphs to a run and moves Tm;
  // `pieces` gives the same glyphs a piece at a time, for a long operation.
  template <class Append>
  void ShowGlyphs(TextBoundsRecord& bounds, const Append& append, GlyphRunPieces& pieces,
                  size_t byte_count);
  // Paints a long operation piece by piece and fills in its box when it was unknown.
  void ShowGlyphsInPieces(TextBoundsRecord& bounds, GlyphRunPieces& pieces, bool known);
  // Within a range, moves the run's glyphs where the range's layout put them (fonts whose codes
  // map to text only: the layout placed no other glyph). A piece of a long operation holds
  // its glyphs from the operation's `first_glyph` on.
  void RebaseInRange(GlyphRun& run, size_t first_glyph = 0);
  // The text render mode drawn: the state's, but fill for invisible text in a ranged run.
  int32_t TextRenderMode();
  void PaintTextRun(const GlyphRun& run);
  void FillGlyphs(const GlyphRun& run, size_t first, size_t end, const FixedMatrix& glyph_matrix);
  void StrokeGlyphs(const GlyphRun& run, size_t first, size_t end);
  void AddRunToTextClip(const GlyphRun& run);
  // Runs the procedures of glyphs that paint their own colours (type3_text_painter.cpp).
  void PaintProcedureGlyphs(const GlyphRun& run);

  RenderContext& render_;
  RenderNotifier& notifier_;
  IntRect pending_area_;
  PackedPath sink_path_;
  PathSink sink_;
  const PatternChain* patterns_ = nullptr;
  const Type3FontChain* type3_fonts_ = nullptr;
  // The range list this run is restricted to (null for a whole run).
  const ChunkedSequence<ContentRange>* ranges_ = nullptr;
  // The device move of the glyphs being painted beyond their range's: their pattern moves
  // with them.
  FixedPoint pattern_shift_;
  uint32_t clip_tasks_ = 0;
  uint32_t clip_levels_ = 0;
  // The last resources whose backdrop reads were looked for, and the answer.
  const ContentScope* backdrop_scope_ = nullptr;
  const PdfValue* backdrop_resources_ = nullptr;
  bool backdrop_read_ = true;
  // The glyph outlines of the clipping text modes (user space) since the last ET, and
  // whether any clipping text was shown (a run of spaces clips everything away).
  std::optional<PackedPath> text_clip_path_;
  bool text_clip_pending_ = false;
};

}  // namespace scryva
