// Text showing for the page renderer: glyph runs painted by render mode, and text clips.

#include <algorithm>

#include "content/render/page_renderer.h"
#include "content/replay/display_list_replay.h"
#include "content/text/glyph_mask.h"
#include "content/text/glyph_run.h"
#include "content/text/glyph_run_pieces.h"
#include "content/text/type3_font_chain.h"
#include "fonts/font_cache.h"
#include "fonts/unicode/unicode_map.h"
#include "fonts/programs/font_program.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/resource_lookup.h"
#include "fonts/programs/glyph_outline_sink.h"
#include "fonts/outline_scaled_font.h"
#include "fonts/scaled_font.h"
#include "raster/group_painter.h"
#include "raster/clip_region.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/task_scheduler.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

constexpr int32_t kUnknownBox = static_cast<int32_t>(0x80000001);
constexpr int32_t kEmptyBox = 0x7FFFFFFF;
// 0.075: a stroke thinner than this on the device adds nothing a same-coloured fill lacks.
constexpr Fixed kThinStroke = 4915;
// The glyphs of a long operation painted at once: their records take some 60 bytes each.
constexpr size_t kGlyphsPerPiece = 4096;

bool StrokesIn(int32_t mode) { return mode == 1 || mode == 2 || mode == 5 || mode == 6; }
bool FillsIn(int32_t mode) { return mode == 0 || mode == 2 || mode == 4 || mode == 6; }

FixedMatrix Linear(FixedMatrix m) {
  m.tx = 0;
  m.ty = 0;
  return m;
}

// Collects a glyph's outline points: the residual the program leaves is known only after it
// has drawn.
class OutlineCollector final : public GlyphOutlineSink {
 public:
  explicit OutlineCollector(Arena& arena) : points_(arena, 64) {}
  void AddPoint(Fixed x, Fixed y, OutlinePointKind kind) override {
    points_.PushBack({x, y, kind});
  }
  // Appends the points through `m` and empties the collector.
  void FlushInto(PackedPath& path, const FixedMatrix& m) {
    for (const Point& p : points_) {
      if (p.kind == kOutlineClose) {
        path.ClosePath();
        continue;
      }
      const FixedPoint q = TransformPoint(m, {p.x, p.y});
      path.AppendPoint(q.x, q.y, static_cast<PathPointKind>(p.kind));
    }
    points_.Clear();
  }

 private:
  struct Point {
    Fixed x;
    Fixed y;
    OutlinePointKind kind;
  };
  ArenaVector<Point> points_;
};

// Appends the outlines of glyphs [first, end) in the run's user space.
void AppendGlyphOutlines(Arena& arena, const GlyphRun& run, FontProgram& program,
                         size_t first, size_t end, PackedPath& path) {
  OutlineCollector collector(arena);
  // The programs draw through the font matrix followed by the glyph's matrix.
  const FixedMatrix matrix = OutlineScaledFont::GlyphMatrix(program, run.Trm());
  for (size_t i = first; i < end; ++i) {
    const GlyphRecord& g = run.At(i);
    FixedMatrix residual;
    program.DrawGlyph(collector, residual, g.glyph, matrix);
    const FixedMatrix placed{kFixedOne, 0, 0, kFixedOne, g.placement.x, g.placement.y};
    collector.FlushInto(path, ConcatMatrix(residual, placed));
  }
}

// Text that fails to be shown (codes its font's CMap cannot map, a damaged font) is left
// out and notified like text in an unusable font: the page goes on. Other errors pass on.
void SkipFailedText(EngineContext& ctx, RenderNotifier& notifier,
                    const std::optional<ErrorRecord>& error) {
  if (!error) return;
  if (!error->IsRuntime(kMalformed)) ThrowError(ctx, *error);
  notifier.Notify(kNoticeText);
}

}  // namespace

void PageRenderer::RebaseInRange(GlyphRun& run, size_t first_glyph) {
  if (CurrentRange() == nullptr || render_.unicode_maps == nullptr || render_.fonts == nullptr) {
    return;
  }
  EngineContext& ctx = Context();
  CodeMappingHandle map;
  // A font whose text cannot be read keeps its glyphs where the range's matrix puts them.
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    map = LookupCachedUnicodeMap(*render_.unicode_maps, run.Font().Dictionary(), *render_.fonts);
  });
  if (error) {
    if (!error->IsRuntime(kMalformed) && !error->IsRuntime(kUnsupported)) ThrowError(ctx, *error);
    return;
  }
  if (map->IsUnicode()) run.Rebase(RangeCursor(), Ranges()->end(), Position(), first_glyph);
}

template <class Append>
void PageRenderer::ShowGlyphs(TextBoundsRecord& shared_bounds, const Append& append,
                              GlyphRunPieces& pieces, size_t byte_count) {
  EngineContext& ctx = Context();
  GraphicsState& s = State();
  // Text shown before any Tf found its font has nothing to be drawn with: it is left out
  // and notified, and the page goes on.
  const int32_t mode = TextRenderMode();
  if (!s.font) {
    if (mode != 3 && mode != 7) notifier_.Notify(kNoticeText);
    return;
  }
  PdfFont& font = s.RequireFont();
  // Ranges draw pieces of the page: they must not change what the plain render learnt.
  TextBoundsRecord local = shared_bounds;
  TextBoundsRecord& bounds = CurrentRange() != nullptr ? local : shared_bounds;
  const bool clips = mode >= 4;
  const bool own_colours = font.IsType3() && font.GlyphBoundsUnknown();
  const bool usable = font.IsUsable() && font.CodeMap() != nullptr;
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  // Skipping keeps the text state: Tm goes to the recorded end, and clipping modes still
  // add their glyphs to the clip.
  const auto skip = [&] {
    if (clips && usable) {
      GlyphRun run(arena, s, CurrentUserMatrix(), TextMatrix());
      append(run, TextMatrix(), bounds);
      AddRunToTextClip(run);
      return;
    }
    if (clips) text_clip_pending_ = true;
    if (usable) {
      TextMatrix().tx = bounds.words[4];
      TextMatrix().ty = bounds.words[5];
    }
  };
  // A range may move the glyphs: their box is measured from the run as it is drawn.
  if (&bounds == &local && render_.unicode_maps != nullptr) local.words[0] = kUnknownBox;
  bool known = bounds.words[0] != kUnknownBox;
  if (!own_colours && known) {
    if (bounds.words[0] == kEmptyBox || (mode == 3 || mode == 7)) return skip();
    const FixedRect box{bounds.words[0], bounds.words[1], bounds.words[2], bounds.words[3]};
    const bool visible = IsBoxVisible(box, StrokesIn(mode));
    if (visible && !usable) notifier_.Notify(kNoticeText);
    if (!visible || !usable) return skip();
  }
  if (!usable) {
    if (mode != 3 && mode != 7) notifier_.Notify(kNoticeText);
    if (clips) text_clip_pending_ = true;
    return;
  }
  // A long operation is painted a piece at a time, each piece moved where a layout put its
  // glyphs: their records would otherwise take tens of bytes each at once, more than a
  // handheld holds for a run of a hundred thousand. Clipping text and glyphs that paint
  // their own colours keep the whole run.
  if (byte_count > kGlyphsPerPiece && !clips && !own_colours) {
    ShowGlyphsInPieces(bounds, pieces, known);
    return;
  }
  GlyphRun run(arena, s, CurrentUserMatrix(), TextMatrix());
  append(run, TextMatrix(), bounds);
  RebaseInRange(run);
  if (!known) {
    const FixedRect box = run.Bounds();
    bounds.words[0] = box.x0;
    bounds.words[1] = box.y0;
    bounds.words[2] = box.x1;
    bounds.words[3] = box.y1;
    if (!own_colours && (run.Count() == 0 || !IsBoxVisible(box, StrokesIn(mode)))) {
      if (clips) AddRunToTextClip(run);
      return;
    }
  }
  PaintTextRun(run);
  ReportPaintProgress();
}

void PageRenderer::ShowGlyphsInPieces(TextBoundsRecord& bounds, GlyphRunPieces& pieces,
                                      bool known) {
  GraphicsState& s = State();
  Arena& arena = Context().CurrentTask().TransientArena();
  const bool strokes = StrokesIn(TextRenderMode());
  FixedRect box{0x7FFFFFFF, 0x7FFFFFFF, static_cast<Fixed>(0x80000001),
                static_cast<Fixed>(0x80000001)};
  FixedMatrix& tm = TextMatrix();
  // The operation's glyphs before the piece: a layout's moves count from its first.
  size_t first_glyph = 0;
  for (bool more = true; more;) {
    ArenaCheckpoint piece(arena);
    GlyphRun run(arena, s, CurrentUserMatrix(), tm);
    more = pieces.AppendNext(run, tm, kGlyphsPerPiece);
    if (run.Count() == 0) continue;
    RebaseInRange(run, first_glyph);
    first_glyph += run.Count();
    const FixedRect piece_box = run.Bounds();
    box = {std::min(box.x0, piece_box.x0), std::min(box.y0, piece_box.y0),
           std::max(box.x1, piece_box.x1), std::max(box.y1, piece_box.y1)};
    // Most of a long line lies off the page: only the pieces that show are painted.
    if (IsBoxVisible(piece_box, strokes)) PaintTextRun(run);
    ReportPaintProgress();
  }
  bounds.words[4] = tm.tx;
  bounds.words[5] = tm.ty;
  if (known) return;
  bounds.words[0] = box.x0;
  bounds.words[1] = box.y0;
  bounds.words[2] = box.x1;
  bounds.words[3] = box.y1;
}

void PageRenderer::ShowText(const uint8_t* bytes, size_t length, TextBoundsRecord& bounds) {
  if (IsOutsideCurrentRange()) return;
  GlyphRunPieces pieces(bytes, length);
  SkipFailedText(Context(), notifier_, TryRun(Context(), [&] {
    ShowGlyphs(
        bounds,
        [&](GlyphRun& run, FixedMatrix& tm, TextBoundsRecord& record) {
          run.AppendString(bytes, length, tm, record);
        },
        pieces, length);
  }));
}

void PageRenderer::ShowTextArray(const PackedTextArray& array, TextBoundsRecord& bounds) {
  if (IsOutsideCurrentRange()) return;
  GlyphRunPieces pieces(array);
  SkipFailedText(Context(), notifier_, TryRun(Context(), [&] {
    ShowGlyphs(
        bounds,
        [&](GlyphRun& run, FixedMatrix& tm, TextBoundsRecord& record) {
          run.AppendPositioned(array, tm, record);
        },
        pieces, array.Size());
  }));
}

int32_t PageRenderer::TextRenderMode() {
  const TextState& text = State().text;
  // The reflow view shows the invisible text a scan's recognition laid over its image: that
  // text is all there is to reflow. Hidden optional content stays hidden.
  if (ranges_ != nullptr && text.render_mode == 3 && !text.hidden_content) return 0;
  return text.render_mode;
}

void PageRenderer::PaintTextRun(const GlyphRun& run) {
  GraphicsState& s = State();
  const int32_t mode = TextRenderMode();
  if (const PdfFont& font = run.Font(); font.IsType3()) {
    // Text in a Type 3 font whose glyphs are being drawn already would nest without end.
    if (!MayDrawType3Font(type3_fonts_, FontDictionaryKey(font.Dictionary()))) return;
    if (font.GlyphBoundsUnknown()) {
      // Invisible text stays invisible, whatever colours its procedures set.
      if (mode != 3 && mode != 7) PaintProcedureGlyphs(run);
      return;
    }
  }
  bool strokes = StrokesIn(mode);
  const bool fills = FillsIn(mode);
  const bool semi_transparent =
      !s.alpha_is_shape && ((fills && s.fill_alpha != kFixedOne) ||
                            (strokes && s.stroke_alpha != kFixedOne));
  const FixedMatrix& m = CurrentUserMatrix();
  if (strokes && fills && s.StrokeMatchesFill() &&
      FixedMul(s.stroke.line_width, MatrixScaleFactors(m).larger) < kThinStroke) {
    strokes = false;
  }
  const size_t count = run.Count();
  const size_t step = strokes || (semi_transparent && !s.text_knockout) ? 1 : count;
  const FixedMatrix glyph_matrix = Linear(::scryva::ConcatMatrix(run.Trm(), m));
  // A layout that moved the glyphs apart moves a pattern that paints them along with each
  // stretch of glyphs it moved alike: every glyph shows the pattern where the page showed it.
  const bool patterned = run.Rebased() && ((fills && s.CurrentColor(false).pattern_name) ||
                                           (strokes && s.CurrentColor(true).pattern_name));
  const FixedMatrix run_linear = Linear(run.RunMatrix());
  // The move holds for this run only, also when painting it fails.
  struct ShiftReset {
    FixedPoint& shift;
    ~ShiftReset() { shift = {}; }
  } reset{pattern_shift_};
  for (size_t first = 0; first < count;) {
    size_t end = std::min(count, first + step);
    if (patterned) {
      const FixedPoint shift = run.At(first).shift;
      end = first + 1;
      while (end < count && end - first < step && run.At(end).shift == shift) ++end;
      pattern_shift_ = TransformPoint(run_linear, shift);
    }
    if (fills) FillGlyphs(run, first, end, glyph_matrix);
    if (strokes) StrokeGlyphs(run, first, end);
    first = end;
  }
  if (mode >= 4) AddRunToTextClip(run);
}

void PageRenderer::FillGlyphs(const GlyphRun& run, size_t first, size_t end,
                              const FixedMatrix& glyph_matrix) {
  EngineContext& ctx = Context();
  const FontProgramHandle program = run.Font().Program();
  if (!program) return;
  ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
  IntRect work = IntersectRect(render_.painter->Extent().rect, render_.clip->Bounds());
  if (RectIsEmpty(work)) return;
  const Fixed t = render_.small_text_threshold << 16;
  PaintSource* coverage = nullptr;
  // The glyph matrix measures the em of fonts whose programs share the usual 1/1000 scale; a
  // Type 3 font's glyphs may be any size in text space (bitmap fonts often set FontMatrix to
  // the identity and size 1), so its glyphs are always drawn.
  if (t > 0 && !run.Font().IsType3() && FixedAbs(glyph_matrix.c) < t &&
      FixedAbs(glyph_matrix.d) < t &&
      int64_t{glyph_matrix.c} * glyph_matrix.c + int64_t{glyph_matrix.d} * glyph_matrix.d <
          int64_t{t} * t) {
    // Text too small to read is drawn once as bars over the whole run.
    if (first != 0) return;
    coverage = CreateTextBarSource(ctx, work, run);
    if (coverage == nullptr) return;
  } else {
    // A Type 3 font's glyphs are drawn inside the chain of fonts being drawn.
    GlyphSource source{program.Get()};
    Type3FontChain chain;
    if (run.Font().IsType3()) {
      chain = {FontDictionaryKey(run.Font().Dictionary()), type3_fonts_,
               type3_fonts_ != nullptr ? type3_fonts_->depth + 1 : 1};
      source.type3_fonts = &chain;
    }
    const CountedHandle<ScaledFont> scaled = program->LookupScaledFont(glyph_matrix);
    coverage = CreateGlyphMaskSource(ctx, work, *scaled, source, run.RunMatrix(), run, first,
                                     end);
  }
  work = IntersectRect(work, coverage->bounds);
  if (RectIsEmpty(work)) return;
  PaintCoverage(work, *coverage, false, true);
}

void PageRenderer::StrokeGlyphs(const GlyphRun& run, size_t first, size_t end) {
  // A current matrix that cannot be inverted has no stroke to draw: only this stroke is
  // skipped, the page goes on.
  if (!State().inverse_valid) return;
  const FontProgramHandle program = run.Font().Program();
  if (!program) return;
  Arena& arena = Context().CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  auto* path = arena.New<PackedPath>(arena, 10);
  AppendGlyphOutlines(arena, run, *program, first, end, *path);
  if (path->IsEmpty()) return;
  StrokePath(path->begin(), path->end(), true);
}

void PageRenderer::AddRunToTextClip(const GlyphRun& run) {
  text_clip_pending_ = true;
  const FontProgramHandle program = run.Font().Program();
  if (!program || run.Count() == 0) return;
  if (!text_clip_path_) text_clip_path_.emplace(Context(), 100);
  Arena& arena = Context().CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  AppendGlyphOutlines(arena, run, *program, 0, run.Count(), *text_clip_path_);
}

void PageRenderer::EndTextObject(ReplayRange& /*range*/, ReplayCursor& cursor) {
  if (!text_clip_pending_) return;
  text_clip_pending_ = false;
  Arena& arena = Context().CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  // The clip's points move to the arena: the text objects replayed under the clip collect
  // their own.
  auto* path = arena.New<PackedPath>(arena, 100);
  if (text_clip_path_) {
    for (const PackedPathPoint& p : *text_clip_path_) path->AppendPoint(p);
    text_clip_path_->Clear();
  }
  ApplyClipAndReplay(cursor, !path->IsEmpty(), path->begin(), path->end(), 0);
}

}  // namespace scryva
