#pragma once
// The interface through which a replayed display list reaches whoever wants its content.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "colour/icc/builtin_profiles.h"
#include "content/consumer/content_position.h"
#include "content/consumer/content_runner.h"
#include "content/consumer/graphics_state.h"
#include "content/display_list/display_list.h"
#include "content/operators/recorded_operator.h"
#include "fonts/type3_font_maker.h"
#include "runtime/chunked_sequence.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class FontCache;
class MarkedContentOp;
struct ParsedExtGState;
class PdfObject;
struct PdfValue;
class RecentOperatorCache;
struct ReplayCursor;
struct ReplayRange;

// The starting record of a consumer: the matrix from default user space to the device and
// the graphics state a run begins with.
struct InitialGraphicsState {
  InitialGraphicsState(EngineContext& ctx, const FixedMatrix& base, const IntRect& clip,
                       DocumentColorContext* colors)
      : base_matrix(base), state(ctx, base, clip, colors) {}

  FixedMatrix base_matrix;
  GraphicsState state;
};

// Points of a painted path, in the list's point stream or in the consumer's path sink.
using PathPointPosition = ChunkedIterator<const PackedPathPoint>;

// Replay calls one operation per recorded operator. The base class keeps the graphics state
// and the text matrices, implements the state operators once for everybody, runs the nesting
// operators (q ... Q, BT ... ET, nested lists) and numbers the operators; drawing is left to
// the subclasses. A consumer serves one run of RunContentStream and its nested runs, on one
// task at a time.
//
// Colours and colour-space names arrive as positions in the list's streams: the list
// outlives every replay, so the graphics state keeps the positions, not copies.
class ContentConsumer {
 public:
  // The current state starts as a copy of `start`'s, with `resources` and both colour spaces
  // DeviceGray, black. `ranges` (may be null) restricts the consumers that honour it.
  ContentConsumer(EngineContext& ctx, InitialGraphicsState& start, int32_t run,
                  const ContentScope* resources,
                  const ChunkedSequence<ContentRange>* ranges = nullptr);
  ContentConsumer(const ContentConsumer&) = delete;
  ContentConsumer& operator=(const ContentConsumer&) = delete;
  virtual ~ContentConsumer();

  // --- General graphics state
  // The base applies only the Font entry; the page renderer applies the others.
  virtual void ApplyExtGState(const ParsedExtGState& entries);
  // q ... Q: the state is copied for the range and dropped at its end.
  virtual void RunSavedState(ReplayRange& range, ReplayCursor& cursor);
  virtual void BeginMarkedContent(const MarkedContentOp& marked);
  virtual void EndMarkedContent();
  virtual void SetRenderingIntent(int32_t intent);
  // `kind` a ColorSpaceSelection; `name` the recorded name of kSelectNamed.
  virtual void SetColorSpace(int32_t kind, bool stroke, std::optional<ListNamePosition> name);
  // `count` components at `components`; runtime code 2 for no components and no pattern.
  virtual void SetColor(bool stroke, uint32_t count, ListWordPosition components,
                        std::optional<ListNamePosition> pattern_name);
  virtual void ConcatMatrix(const FixedMatrix& matrix);
  virtual void Translate(Fixed tx, Fixed ty);
  virtual void SetLineWidth(Fixed width);
  virtual void SetLineCap(int32_t cap);
  virtual void SetLineJoin(int32_t join);
  virtual void SetMiterLimit(Fixed limit);
  virtual void SetDash(const Fixed* elements, size_t count, Fixed phase);
  // No consumer keeps the flatness.
  virtual void SetFlatness(Fixed flatness);

  // --- Drawing
  // Nonzero when the path box (user space, to be widened for a stroke) may be visible.
  virtual bool IsBoxVisible(const FixedRect& box, bool stroke) = 0;
  // The points run from `first` to `end`. Fill rule 0 nonzero, 1 even-odd, 2 none; clip
  // rule 0 nonzero, 1 even-odd, 2 none. An empty range is a path that draws nothing.
  virtual void PaintPath(ReplayCursor& cursor, bool visible, PathPointPosition first,
                         PathPointPosition end, bool stroke, int32_t fill_rule,
                         int32_t clip_rule) = 0;
  // A form XObject with its Matrix and BBox as recorded: the base runs its content through
  // RunList in a copy of the state under the form's matrix, so that every consumer follows
  // forms. A form hidden by optional content is skipped, and so is a form that draws itself
  // again (directly or through others), where it recurs (NoteSkippedForm).
  virtual void RunForm(std::string_view name, const FixedMatrix& matrix, const FixedRect& box);
  virtual void DrawXObject(std::string_view name) = 0;
  // The base draws nothing: only the page renderer draws inline images.
  virtual void DrawInlineImage(const RecordedOperator& image);
  virtual void PaintShading(std::string_view name) = 0;

  // --- Text
  virtual void SetCharSpacing(Fixed value);
  virtual void SetWordSpacing(Fixed value);
  virtual void SetHorizontalScaling(Fixed factor);
  // Stores -leading.
  virtual void SetLeading(Fixed leading);
  virtual void SetTextRenderMode(int32_t mode);
  virtual void SetTextRise(Fixed value);
  // Td, or TD when `set_leading`.
  virtual void MoveText(Fixed tx, Fixed ty, bool set_leading);
  virtual void SetTextMatrix(const FixedMatrix& matrix);
  virtual void NextLine();
  // A missing Font resource leaves font and size as they were. A font that fails to load
  // (malformed or unsupported) becomes an unusable font: its text shows nothing, and the
  // content goes on.
  virtual void SetFont(Fixed size, std::string_view name);
  virtual void ShowText(const uint8_t* bytes, size_t length, TextBoundsRecord& bounds) = 0;
  virtual void ShowTextArray(const PackedTextArray& array, TextBoundsRecord& bounds) = 0;
  // BT ... ET: the text matrices start at identity.
  virtual void RunTextObject(ReplayRange& range, ReplayCursor& cursor);
  virtual void BeginTextObject();
  virtual void EndTextObject(ReplayRange& range, ReplayCursor& cursor);

  // --- Runs
  // Replays another list (a glyph procedure, a pattern cell) with its own resources, in a
  // copy of the current state.
  virtual void RunNestedList(DisplayList& list);
  // The base replays the list into this consumer; the group and box are for the renderer.
  virtual void RunList(DisplayList& list, const PdfObject* group, const FixedRect* box);
  // Called by the replay before every operator: numbers it.
  virtual void BeginOperator();
  // Numbers `count` operators at once, as that many BeginOperator calls would (a run of
  // one clip path folded in one step); a subclass that overrides one overrides both.
  virtual void BeginOperators(uint32_t count);
  // Called once a list's replay has run to its end, with the kinds of malformed operators
  // its recording dropped (MalformedOperatorKind bits, never 0); the base ignores them.
  virtual void NoteMalformedOperators(uint32_t /*kinds*/) {}
  // Called where a form that draws itself again was not run; the base ignores it.
  virtual void NoteSkippedForm() {}
  // Where by-position paths are re-read; none in the base.
  virtual PathSink* GetPathSink();
  // The document's fonts, for Tf and the ExtGState Font entry; null when the consumer
  // draws no text (then Tf leaves the font unset).
  virtual FontCache* GetFontCache() = 0;
  // The maker of the Type 3 fonts among them: their glyphs replay content, which only the
  // layers above the consumer can draw. Null: Type 3 fonts are not usable.
  virtual Type3FontMaker GetType3FontMaker() = 0;
  // The document's colour spaces, the parameter of new display lists.
  virtual DocumentColorContext* GetListParameter() = 0;

  // --- State that replay and subclasses share
  EngineContext& Context() const { return ctx_; }
  GraphicsState& State() { return *state_; }
  const GraphicsState& State() const { return *state_; }
  // Replaces the current state pointer, returning the previous one (q, nested runs).
  GraphicsState* ExchangeState(GraphicsState* state) { return std::exchange(state_, state); }
  const FixedMatrix& BaseMatrix() const { return *base_matrix_; }
  void SetBaseMatrixPointer(const FixedMatrix* base) { base_matrix_ = base; }
  InitialGraphicsState& Start() const { return start_; }
  FixedMatrix& TextMatrix() { return text_matrix_; }
  FixedMatrix& TextLineMatrix() { return text_line_matrix_; }
  ContentPosition& Position() { return position_; }
  // The range the position lies in or before; null without ranges or past the last.
  const ContentRange* CurrentRange() const;
  // The range list (null for a whole run) and the cursor BeginOperator advances through it.
  const ChunkedSequence<ContentRange>* Ranges() const { return ranges_; }
  ChunkedSequence<ContentRange>::ConstIterator RangeCursor() const { return range_at_; }
  // The matrix from the current drawing space to the device: while a range is current, the
  // user matrix, then the range's matrix, then the base matrix; else the device matrix.
  const FixedMatrix& CurrentUserMatrix();
  RecentOperatorCache* ReplayCache() const { return replay_cache_; }
  RecentOperatorCache* ExchangeReplayCache(RecentOperatorCache* cache) {
    return std::exchange(replay_cache_, cache);
  }
  // The replay driving this consumer, which runs the content of its nesting operations; set
  // at the start of every run.
  void SetRunner(const ContentRunner& runner) { runner_ = &runner; }
  // How often deep q nesting moved to a fresh task stack.
  uint32_t SavedStateTaskCount() const { return saved_state_tasks_; }
  void CountSavedStateTask() { ++saved_state_tasks_; }

 private:
  // The runner; runtime code 5 when no replay has driven this consumer yet.
  const ContentRunner& Runner() const;

  RecentOperatorCache* replay_cache_ = nullptr;
  const ContentRunner* runner_ = nullptr;
  EngineContext& ctx_;
  InitialGraphicsState& start_;
  GraphicsState own_state_;
  GraphicsState* state_;
  const FixedMatrix* base_matrix_;
  FixedMatrix text_matrix_;
  FixedMatrix text_line_matrix_;
  ContentPosition position_;
  const ChunkedSequence<ContentRange>* ranges_;
  ChunkedSequence<ContentRange>::ConstIterator range_at_;
  // The last matrix CurrentUserMatrix made for a range.
  FixedMatrix range_user_matrix_;
  // The form dictionaries being run, innermost last: a form that runs itself is skipped.
  HeapVector<const PdfValue*> forms_;
  uint32_t saved_state_tasks_ = 0;
};

// Replaces a consumer's state and base matrix for a nested run (a form, a group) and puts
// them back when the run ends or unwinds.
class FormStateRestorer {
 public:
  FormStateRestorer(ContentConsumer& consumer, GraphicsState* state, const FixedMatrix* base)
      : consumer_(consumer),
        state_(consumer.ExchangeState(state)),
        base_(&consumer.BaseMatrix()) {
    consumer.SetBaseMatrixPointer(base);
  }
  FormStateRestorer(const FormStateRestorer&) = delete;
  FormStateRestorer& operator=(const FormStateRestorer&) = delete;
  ~FormStateRestorer() {
    consumer_.SetBaseMatrixPointer(base_);
    consumer_.ExchangeState(state_);
  }

 private:
  ContentConsumer& consumer_;
  GraphicsState* state_;
  const FixedMatrix* base_;
};

}  // namespace scryva
