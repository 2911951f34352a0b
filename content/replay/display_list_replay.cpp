#include "content/replay/display_list_replay.h"

#include "content/display_list/recent_operator_cache.h"
#include "content/marked/marked_content_op.h"
#include "content/resources/packed_ext_gstate.h"
#include "content/replay/recorded_path_points.h"
#include "content/replay/saved_state_task.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"
#include "runtime/task.h"
#include "runtime/auxiliary_task.h"
#include "runtime/work_budget.h"

namespace scryva {
namespace {

// What one opcode handler works with. A repeat code runs the handler of the operator it
// repeats with the byte and word cursors pointing at that operator's recorded operands.
struct ReplayStep {
  uint8_t opcode = 0;
  bool repeat = false;
  // The live cursors while a repeat reads its operands elsewhere.
  ChunkedIterator<uint8_t> live_bytes;
  ChunkedIterator<uint32_t> live_words;
  ContentConsumer& consumer;
  ReplayCursor& cursor;
};

// Keeps the replay cache in lock-step with the recorder's: every looked-up operator is
// inserted where its operands begin, before they are read.
void Insert(ReplayStep& step) {
  if (step.repeat) return;
  step.consumer.ReplayCache()->Insert(step.opcode, step.cursor.bytes, step.cursor.words);
}

// cm and Tm: a b c d come from the repeated operator, e f always from the live words.
FixedMatrix ReadMatrixOperands(ReplayStep& step) {
  ReplayCursor& cursor = step.cursor;
  FixedMatrix m;
  m.a = cursor.NextFixed();
  m.b = cursor.NextFixed();
  m.c = cursor.NextFixed();
  m.d = cursor.NextFixed();
  if (step.repeat) {
    cursor.bytes = step.live_bytes;
    cursor.words = step.live_words;
    step.repeat = false;
  }
  m.tx = cursor.NextFixed();
  m.ty = cursor.NextFixed();
  return m;
}

// Closes the current range at the cursor. The run's own outermost range is never closed by
// an operator: an unbalanced Q at the outermost level must not cut off the rest of the
// content (now and in every later replay of the cached list); it still ends an open text
// object.
void CloseForRestore(ReplayCursor& cursor) {
  ReplayRange* range = cursor.range;
  if (range->parent == nullptr) {
    if (range->text) ThrowRuntimeError(cursor.list.Context(), kMalformed);
    return;
  }
  range->Close(cursor.opcode_index);
  while (range->text) {
    range = range->parent;
    if (range->parent == nullptr) return;
    range->Close(cursor.opcode_index);
  }
}

// One painted path: the record at the cursor, or (`repeat`) the last one read again.
void ReplayPath(ContentConsumer& consumer, ReplayCursor& cursor, bool repeat) {
  CheckStackDepth(consumer.Context());
  FixedRect box;
  const PathWord word =
      repeat ? DecodePathWord(cursor.last_path.word) : ReadPathRecordHead(cursor, box);
  if (repeat) {
    box = word.by_position && cursor.path_records >= cursor.run_box_from ? cursor.ReadLastBox()
                                                                         : cursor.last_path.box;
    ++cursor.path_records;
  }
  // Hidden optional content paints nothing, but a clip it sets stays in effect.
  const bool hidden = cursor.Hidden();
  const bool stroke = word.stroke && !hidden;
  const int32_t fill_rule = hidden ? static_cast<int32_t>(kFillNone) : word.fill_rule;
  const bool skipped = hidden && word.clip_rule == kClipNone;
  const bool visible = !skipped && consumer.IsBoxVisible(box, stroke);
  // By-position paths are re-read only when they paint or clip.
  const bool wanted = !skipped && (visible || word.clip_rule != kClipNone);
  const RecordedPathPoints path = repeat ? RepeatedPathPoints(consumer, cursor, wanted)
                                         : ReadRecordedPathPoints(consumer, cursor, word, wanted);
  if (skipped) return;
  // A re-read path is always passed as visible: a pending clip needs it.
  const bool passed_visible = path.reread || (visible && !word.by_position);
  consumer.PaintPath(cursor, passed_visible, path.first, path.end, stroke, fill_rule,
                     word.clip_rule);
}

// Text in hidden optional content still moves the text position and still adds to a text
// clip; it is shown in the invisible render mode (or the clip-only one).
class HiddenTextMode {
 public:
  HiddenTextMode(ContentConsumer& consumer, bool hidden)
      : state_(consumer.State()), saved_(state_.text.render_mode), hidden_(hidden) {
    if (!hidden_) return;
    state_.text.render_mode = saved_ >= 4 ? 7 : 3;
    state_.text.hidden_content = true;
  }
  ~HiddenTextMode() {
    if (!hidden_) return;
    state_.text.render_mode = saved_;
    state_.text.hidden_content = false;
  }
  HiddenTextMode(const HiddenTextMode&) = delete;
  HiddenTextMode& operator=(const HiddenTextMode&) = delete;

 private:
  GraphicsState& state_;
  int32_t saved_;
  bool hidden_;
};

void ReplayRecordedObject(ReplayStep& step) {
  ReplayCursor& cursor = step.cursor;
  ContentConsumer& consumer = step.consumer;
  RecordedOperator* object = cursor.ObjectAt(cursor.NextWord());
  switch (object->Kind()) {
    case kRecordedTextShow: {
      auto* show = static_cast<TextShowOp*>(object);
      if (show->NewLine()) consumer.NextLine();
      const HiddenTextMode mode(consumer, cursor.Hidden());
      consumer.ShowText(show->Bytes(), show->Length(), show->Bounds());
      return;
    }
    case kRecordedQuoteShow: {
      auto* quote = static_cast<QuoteShowOp*>(object);
      consumer.SetWordSpacing(quote->WordSpacing());
      consumer.SetCharSpacing(quote->CharSpacing());
      consumer.NextLine();
      const HiddenTextMode mode(consumer, cursor.Hidden());
      consumer.ShowText(quote->Bytes(), quote->Length(), quote->Bounds());
      return;
    }
    case kRecordedTextArray: {
      auto* array = static_cast<TextArrayOp*>(object);
      const HiddenTextMode mode(consumer, cursor.Hidden());
      consumer.ShowTextArray(array->Array(), array->Bounds());
      return;
    }
    case kRecordedMarkedContent: {
      auto* marked = static_cast<MarkedContentOp*>(object);
      ++cursor.marked_depth;
      if (marked->hidden && !cursor.Hidden()) cursor.hidden_depth = cursor.marked_depth;
      consumer.BeginMarkedContent(*marked);
      return;
    }
    case kRecordedInlineImage:
      if (!cursor.Hidden()) consumer.DrawInlineImage(*object);
      return;
  }
}

void ReplayStepOperator(ReplayStep& step);

void ReplayRepeatCode(ReplayStep& step) {
  ReplayCursor& cursor = step.cursor;
  RecentOperatorCache& cache = *step.consumer.ReplayCache();
  const int entry = step.opcode - kOpFirstRepeat;
  cache.Touch(entry);
  step.live_bytes = cursor.bytes;
  step.live_words = cursor.words;
  step.repeat = true;
  cursor.bytes = cache.BytesOf(entry);
  cursor.words = cache.WordsOf(entry);
  step.opcode = cache.OpcodeOf(entry);
  ReplayStepOperator(step);
  if (step.repeat) {
    cursor.bytes = step.live_bytes;
    cursor.words = step.live_words;
    step.repeat = false;
  }
}

void ReplayStepOperator(ReplayStep& step) {
  ReplayCursor& cursor = step.cursor;
  ContentConsumer& consumer = step.consumer;
  switch (step.opcode) {
    case kOpRecordedObject:
      ReplayRecordedObject(step);
      return;
    case kOpSaveState: {
      ReplayRange range{cursor.opcode_index, std::nullopt, false, cursor.range, true};
      consumer.RunSavedState(range, cursor);
      return;
    }
    case kOpRestoreState:
      CloseForRestore(cursor);
      return;
    case kOpEndMarkedContent:
      if (cursor.marked_depth > 0) {
        if (cursor.hidden_depth == cursor.marked_depth) cursor.hidden_depth = 0;
        --cursor.marked_depth;
      }
      consumer.EndMarkedContent();
      return;
    case kOpConcatMatrix:
      Insert(step);
      consumer.ConcatMatrix(ReadMatrixOperands(step));
      return;
    case kOpLineWidth:
      Insert(step);
      consumer.SetLineWidth(cursor.NextFixed());
      return;
    case kOpLineCap:
      Insert(step);
      consumer.SetLineCap(cursor.NextByte());
      return;
    case kOpLineJoin:
      Insert(step);
      consumer.SetLineJoin(cursor.NextByte());
      return;
    case kOpMiterLimit:
      Insert(step);
      consumer.SetMiterLimit(cursor.NextFixed());
      return;
    case kOpDash: {
      Insert(step);
      const Fixed phase = cursor.NextFixed();
      const uint32_t count = cursor.NextWord();
      Arena& arena = consumer.Context().CurrentTask().TransientArena();
      auto* elements = static_cast<Fixed*>(arena.Allocate((count == 0 ? 1 : count) * sizeof(Fixed)));
      for (uint32_t i = 0; i < count; ++i) elements[i] = cursor.NextFixed();
      consumer.SetDash(elements, count, phase);
      return;
    }
    case kOpFlatness:
      Insert(step);
      consumer.SetFlatness(cursor.NextFixed());
      return;
    case kOpExtGState:
      Insert(step);
      consumer.ApplyExtGState(UnpackExtGState(cursor.list.ExtGStateAt(cursor.NextWord())));
      return;
    case kOpPaintPath:
      ReplayPath(consumer, cursor, false);
      return;
    case kOpClipPathRun: {
      // The first repeat now; the others one operator each (ReplayOneOperator), unless a
      // clip's look-ahead folds them all at once.
      cursor.run_left = ReadClipPathRunHead(cursor) - 1;
      ReplayPath(consumer, cursor, true);
      return;
    }
    case kOpForm: {
      const std::string name = ReadListName(cursor.bytes);
      cursor.SkipName();
      const FixedMatrix matrix = cursor.NextMatrix();
      const FixedRect box = cursor.NextBox();
      if (cursor.Hidden()) return;
      // A form that ends the list ends the cache's use: a chain of forms that each end with
      // the next one need not hold every level's entries while the rest of it draws.
      if (cursor.run_left == 0 && cursor.list.IsComplete() &&
          cursor.opcode_index == cursor.list.Opcodes().Count()) {
        consumer.ReplayCache()->Release();
      }
      consumer.RunForm(name, matrix, box);
      return;
    }
    case kOpImage:
    case kOpShading: {
      Insert(step);
      const std::string name = ReadListName(cursor.bytes);
      cursor.SkipName();
      if (cursor.Hidden()) return;
      if (step.opcode == kOpImage) {
        consumer.DrawXObject(name);
      } else {
        consumer.PaintShading(name);
      }
      return;
    }
    case kOpRenderingIntent:
      Insert(step);
      consumer.SetRenderingIntent(cursor.NextByte());
      return;
    case kOpColorSpace: {
      Insert(step);
      const bool stroke = cursor.NextByte() != 0;
      const ListNamePosition name = cursor.bytes;
      consumer.SetColorSpace(kSelectNamed, stroke, name);
      cursor.SkipName();
      return;
    }
    case kOpGray:
    case kOpRgb:
    case kOpCmyk: {
      Insert(step);
      const bool stroke = cursor.NextByte() != 0;
      const int32_t kind = step.opcode - kOpGray;
      const uint32_t count = step.opcode == kOpGray ? 1 : step.opcode == kOpRgb ? 3 : 4;
      consumer.SetColorSpace(kind, stroke, std::nullopt);
      consumer.SetColor(stroke, count, cursor.words, std::nullopt);
      cursor.SkipWords(count);
      return;
    }
    case kOpColor: {
      Insert(step);
      const uint8_t flags = cursor.NextByte();
      std::optional<ListNamePosition> pattern;
      if ((flags & kColorPatternFlag) != 0) {
        pattern = cursor.bytes;
        cursor.SkipName();
      }
      const uint8_t count = cursor.NextByte();
      consumer.SetColor((flags & kColorStrokeFlag) != 0, count, cursor.words, pattern);
      cursor.SkipWords(count);
      return;
    }
    case kOpBeginText: {
      ReplayRange range{cursor.opcode_index, std::nullopt, true, cursor.range, true};
      consumer.RunTextObject(range, cursor);
      return;
    }
    case kOpEndText:
      if (cursor.range->parent != nullptr) cursor.range->Close(cursor.opcode_index);
      return;
    case kOpCharSpacing:
      Insert(step);
      consumer.SetCharSpacing(cursor.NextFixed());
      return;
    case kOpWordSpacing:
      Insert(step);
      consumer.SetWordSpacing(cursor.NextFixed());
      return;
    case kOpHorizontalScaling:
      Insert(step);
      consumer.SetHorizontalScaling(cursor.NextFixed());
      return;
    case kOpLeading:
      Insert(step);
      consumer.SetLeading(cursor.NextFixed());
      return;
    case kOpFont: {
      Insert(step);
      const std::string name = ReadListName(cursor.bytes);
      cursor.SkipName();
      consumer.SetFont(cursor.NextFixed(), name);
      return;
    }
    case kOpTextRenderMode:
      Insert(step);
      consumer.SetTextRenderMode(cursor.NextByte());
      return;
    case kOpTextRise:
      Insert(step);
      consumer.SetTextRise(cursor.NextFixed());
      return;
    case kOpMoveText:
    case kOpMoveTextSetLeading: {
      Insert(step);
      const Fixed tx = cursor.NextFixed();
      const Fixed ty = cursor.NextFixed();
      consumer.MoveText(tx, ty, step.opcode == kOpMoveTextSetLeading);
      return;
    }
    case kOpTextMatrix:
      Insert(step);
      consumer.SetTextMatrix(ReadMatrixOperands(step));
      return;
    case kOpNextLine:
      consumer.NextLine();
      return;
    default:
      ReplayRepeatCode(step);
      return;
  }
}

// Makes a range the cursor's current one for as long as it is replayed.
class CurrentRangeScope {
 public:
  CurrentRangeScope(ReplayCursor& cursor, ReplayRange& range)
      : cursor_(cursor), previous_(std::exchange(cursor.range, &range)) {}
  CurrentRangeScope(const CurrentRangeScope&) = delete;
  CurrentRangeScope& operator=(const CurrentRangeScope&) = delete;
  ~CurrentRangeScope() { cursor_.range = previous_; }

 private:
  ReplayCursor& cursor_;
  ReplayRange* previous_;
};

// At the end of the data every open range but the outermost ends there.
void FinishReplayRanges(ReplayCursor& cursor) {
  for (ReplayRange* range = cursor.range; range != nullptr && range->parent != nullptr;
       range = range->parent) {
    if (range->open) range->Close(cursor.opcode_index);
  }
}

void ReplayOneOperator(ContentConsumer& consumer, ReplayCursor& cursor) {
  if (cursor.run_left != 0) {
    // A repeat of a run: the opcode cursor already stands after the run record.
    --cursor.run_left;
    ArenaCheckpoint checkpoint(consumer.Context().CurrentTask().TransientArena());
    consumer.BeginOperator();
    ReplayPath(consumer, cursor, true);
    return;
  }
  const uint8_t opcode = *cursor.opcode;
  ++cursor.opcode;
  ++cursor.opcode_index;
  EngineContext& ctx = consumer.Context();
  ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
  consumer.BeginOperator();
  ReplayStep step{opcode, false, {}, {}, consumer, cursor};
  ReplayStepOperator(step);
}

// Restores the consumer's replay cache when a run ends or unwinds.
class ReplayCacheScope {
 public:
  ReplayCacheScope(ContentConsumer& consumer, RecentOperatorCache* cache)
      : consumer_(consumer), previous_(consumer.ExchangeReplayCache(cache)) {}
  ReplayCacheScope(const ReplayCacheScope&) = delete;
  ReplayCacheScope& operator=(const ReplayCacheScope&) = delete;
  ~ReplayCacheScope() { consumer_.ExchangeReplayCache(previous_); }

 private:
  ContentConsumer& consumer_;
  RecentOperatorCache* previous_;
};

}  // namespace

void ReplayNextOperator(ContentConsumer& consumer, ReplayCursor& cursor) {
  ReplayOneOperator(consumer, cursor);
}

uint32_t ReadClipPathRunHead(ReplayCursor& cursor) {
  const uint32_t word = cursor.NextWord();
  cursor.run_box_from = UINT32_MAX;
  if (((word >> 24) & kPathWordNewBox) != 0) {
    cursor.ReadNextBox();
    // The first repeat at a multiple of kPathsPerBox began the box (stored paths: each).
    const uint32_t done = cursor.path_records;
    cursor.run_box_from = done + (kPathsPerBox - done % kPathsPerBox) % kPathsPerBox;
  }
  return word & kMaxClipPathRun;
}

bool HasOperatorAhead(ReplayCursor& cursor, PathSink* sink) {
  return cursor.run_left != 0 || FetchRecordedOperator(cursor.list, cursor.opcode_index, sink);
}

bool FetchRecordedOperator(DisplayList& list, size_t opcode_index, PathSink* sink) {
  while (opcode_index >= list.Opcodes().Count()) {
    if (list.IsComplete()) return false;
    list.RecordMore(sink);
  }
  return true;
}

bool FindTextObjectEnd(const ReplayCursor& cursor) {
  DisplayList& list = cursor.list;
  ChunkedIterator<uint8_t> at = cursor.opcode;
  for (size_t index = cursor.opcode_index;; ++index, ++at) {
    if (!FetchRecordedOperator(list, index, nullptr)) return false;
    if (*at == kOpRestoreState || *at == kOpEndText) return true;
  }
}

void ReplayOperators(ReplayRange& range, ContentConsumer& consumer, ReplayCursor& cursor) {
  CurrentRangeScope scope(cursor, range);
  EngineContext& ctx = consumer.Context();
  while (range.open) {
    if (!HasOperatorAhead(cursor, consumer.GetPathSink())) {
      FinishReplayRanges(cursor);
      return;
    }
    ReplayOneOperator(consumer, cursor);
    ChargeWorkBudget(ctx, kReplayOperatorUnits);
  }
}

void ReplayRecordedOperators(ReplayRange& range, ContentConsumer& consumer,
                             ReplayCursor& cursor) {
  CurrentRangeScope scope(cursor, range);
  EngineContext& ctx = consumer.Context();
  while (range.open &&
         (cursor.run_left != 0 || cursor.opcode_index < cursor.list.Opcodes().Count())) {
    ReplayOneOperator(consumer, cursor);
    ChargeWorkBudget(ctx, kRecordedOperatorUnits);
  }
}

void RunSavedStateRange(ContentConsumer& consumer, ReplayRange& range, ReplayCursor& cursor) {
  EngineContext& ctx = consumer.Context();
  CheckStackDepth(ctx);
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  GraphicsState* copy = arena.New<GraphicsState>(consumer.State());
  struct Restore {
    ContentConsumer& consumer;
    GraphicsState* previous;
    ~Restore() { consumer.ExchangeState(previous); }
  } restore{consumer, consumer.ExchangeState(copy)};
  ReplayOperators(range, consumer, cursor);
}

void RunSavedStateGuarded(ContentConsumer& consumer, ReplayRange& range, ReplayCursor& cursor) {
  EngineContext& ctx = consumer.Context();
  if (!StackNearLimit(ctx)) {
    RunSavedStateRange(consumer, range, cursor);
    return;
  }
  consumer.CountSavedStateTask();
  RunOnAuxiliaryTask<SavedStateTask>(ctx, [](SavedStateTask&) {}, consumer, range, cursor);
}

namespace {

// What the consumer's nesting operations run their content with: this replay.
class DisplayListRunner final : public ContentRunner {
 public:
  void RunStream(DisplayList& list, ContentConsumer& consumer) const override {
    RunContentStream(list, consumer);
  }
  void RunRecordedRange(ReplayRange& range, ContentConsumer& consumer,
                        ReplayCursor& cursor) const override {
    ReplayRecordedOperators(range, consumer, cursor);
  }
  void RunSavedState(ContentConsumer& consumer, ReplayRange& range,
                     ReplayCursor& cursor) const override {
    RunSavedStateGuarded(consumer, range, cursor);
  }
  void BoundTextObject(ReplayRange& range, const ReplayCursor& cursor) const override {
    if (!FindTextObjectEnd(cursor)) range.Close(cursor.opcode_index);
  }
};

const DisplayListRunner kDisplayListRunner;

}  // namespace

void RunContentStream(DisplayList& list, ContentConsumer& consumer) {
  consumer.SetRunner(kDisplayListRunner);
  EngineContext& ctx = consumer.Context();
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  // The cache and the cursor are a few hundred bytes: on the stack they cost a chain of
  // nested forms, which holds one run per open form, less than an arena object (and its
  // destructor record) each, and deep runs continue on fresh stacks.
  RecentOperatorCache cache(ctx);
  ReplayCacheScope cache_scope(consumer, &cache);
  ReplayCursor cursor(list);
  ReplayRange outermost;
  ReplayOperators(outermost, consumer, cursor);
  if (list.MalformedOperators() != 0) consumer.NoteMalformedOperators(list.MalformedOperators());
  if (list.StoredError()) ThrowError(ctx, *list.StoredError());
}

}  // namespace scryva
