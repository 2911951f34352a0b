#include "document/reflow/reflow_text_job.h"

#include <optional>

#include "content/display_list/display_list.h"
#include "document/reflow/image_box_consumer.h"
#include "document/text/captured_run.h"
#include "document/text/text_capture_consumer.h"
#include "document/text/unread_glyph.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

int ComparePositions(const ContentPosition& a, const ContentPosition& b) {
  return CompareSixPartKeys(a.Key(), b.Key());
}

// Whether a code of the string reads as no text: only control characters, or nothing.
bool HasCodeWithoutText(const CodeMapping& map, const uint8_t* begin, const uint8_t* end) {
  if (!map.IsUnicode()) return false;
  for (const uint8_t* cursor = begin; cursor < end;) {
    // The decoded code holds the units that CodeUnits looks into: it must outlive them.
    const CodeMappingResult code = DecodeNextCode(map, cursor, end);
    if (ReadsAsNoText(CodeUnits(code))) return true;
  }
  return false;
}

bool InLeaf(const ContentPosition& at, const BlockTreeNode& leaf) {
  return ComparePositions(at, leaf.record.range.start.at) >= 0 &&
         ComparePositions(at, leaf.record.range.end.at) <= 0;
}

// The capture that hands the sink what lies in the job's current leaf and suspends the task
// at each leaf's end.
class ForwardingTextConsumer final : public TextCaptureConsumer {
 public:
  ForwardingTextConsumer(ReflowJobContext& job, const ContentScope* resources)
      : TextCaptureConsumer(job.Page(), resources, job.PageIndex(), false, false),
        job_(job),
        sink_(job.Sink()) {
    // The task suspends at each leaf's end, a content position.
    KeepContentOrder();
  }

  void PaintPath(ReplayCursor& /*cursor*/, bool /*visible*/, PathPointPosition /*first*/,
                 PathPointPosition /*end*/, bool /*stroke*/, int32_t /*fill_rule*/,
                 int32_t /*clip_rule*/) override {
    // Paths are not placed; one in the leaf may still end it.
    if (InLeaf(Position(), Leaf())) EndLeafBeforeNextOperator();
  }

  void DrawXObject(std::string_view name) override {
    if (!InLeaf(Position(), Leaf())) return;
    if (IsPictureXObject(*this, name)) sink_.AddFigure(State(), CurrentPosition(), Leaf());
    EndLeafBeforeNextOperator();
  }

  void DrawInlineImage(const RecordedOperator& image) override {
    if (!InLeaf(Position(), Leaf())) return;
    if (IsPictureInlineImage(Context(), image)) {
      sink_.AddFigure(State(), CurrentPosition(), Leaf());
    }
    EndLeafBeforeNextOperator();
  }

  void ShowText(const uint8_t* bytes, size_t length, TextBoundsRecord& bounds) override {
    // The strings and glyphs before the leaf's first are walked and refused one by one.
    if (MayReachLeaf()) TextCaptureConsumer::ShowText(bytes, length, bounds);
    EndLeafBeforeNextOperator();
  }

  void ShowTextArray(const PackedTextArray& array, TextBoundsRecord& bounds) override {
    if (MayReachLeaf()) TextCaptureConsumer::ShowTextArray(array, bounds);
    EndLeafBeforeNextOperator();
  }

  bool BeginShow(bool duplicate, bool has_unicode, bool on_page) override {
    run_skipped_ = false;
    return sink_.BeginShow(State(), CurrentPosition(), Leaf(), *CurrentGlyphRun(), duplicate,
                           has_unicode, on_page);
  }
  void EndShow() override { sink_.EndShow(); }

  bool BeginRun(const uint8_t* begin, const uint8_t* end, const CodeMapping& map,
                bool last_string_of_show, bool starts_line, RunRelation relation) override {
    run_skipped_ = !InLeaf(Position(), Leaf());
    if (run_skipped_) return false;
    const bool word_break = relation == kRelationWordBreak || relation == kRelationFarGap;
    return sink_.BeginRun(CurrentPosition(), Leaf(), begin, end, last_string_of_show,
                          starts_line, word_break, HasCodeWithoutText(map, begin, end));
  }

  void EndRun(bool stopped_early) override {
    if (run_skipped_) return;
    sink_.EndRun(CurrentPosition(), Leaf());
    // Strings read back to front meet the leaf's last one first: the next operator ends it.
    if (WalkingStringsInReadingOrder()) return;
    if (!stopped_early && ComparePositions(Position(), Leaf().record.range.end.at) >= 0) {
      job_.LeafEnd(CurrentPosition());
    }
  }

  bool BeginGlyph(bool last_glyph_of_show, bool first_glyph_of_line) override {
    glyph_skipped_ = !InLeaf(Position(), Leaf());
    if (glyph_skipped_) return false;
    return sink_.BeginGlyph(CurrentPosition(), Leaf(), last_glyph_of_show, first_glyph_of_line,
                            GlyphReadsRightToLeft());
  }

  void EndGlyph() override {
    if (glyph_skipped_) return;
    sink_.EndGlyph(CurrentPosition(), Leaf());
    // A run read back to front meets the leaf's last glyph first: its end ends the leaf.
    if (WalkingInReadingOrder()) return;
    if (ComparePositions(Position(), Leaf().record.range.end.at) >= 0) {
      job_.LeafEnd(CurrentPosition());
    }
  }

  void AddCharacter(uint32_t c, bool last_char_of_show, bool first_char_of_line) override {
    sink_.AddCharacter(c, last_char_of_show, first_char_of_line);
  }

  void AddSoftHyphen(bool last_glyph_of_show) override {
    sink_.AddSoftHyphen(last_glyph_of_show);
  }

  RunRelation ResolveAmbiguousRelation() override { return kRelationNewLine; }
  bool GetRelationParameter() override { return true; }

 private:
  // The leaf being served. Between leaves there is none: the walk is over and the task has
  // nothing more to do.
  const BlockTreeNode& Leaf() {
    const BlockTreeNode* leaf = job_.Leaf();
    if (leaf == nullptr) ThrowTextExtractStop(Context());
    return *leaf;
  }

  // The operator's glyphs may lie in the leaf: it is in the leaf, or the leaf starts within it.
  bool MayReachLeaf() {
    const BlockTreeNode& leaf = Leaf();
    const ContentPosition& at = Position();
    if (InLeaf(at, leaf)) return true;
    const ContentPosition& start = leaf.record.range.start.at;
    return at.run == start.run && at.operator_count == start.operator_count;
  }

  void EndLeafBeforeNextOperator() {
    if (job_.Leaf() == nullptr) return;
    ContentPosition next = Position();
    ++next.operator_count;
    next.first_counter = 0;
    next.second_counter = 0;
    next.byte = 0;
    next.flag = false;
    if (ComparePositions(next, Leaf().record.range.end.at) > 0) job_.LeafEnd(CurrentPosition());
  }

  ReflowJobContext& job_;
  TextCaptureSink& sink_;
  bool run_skipped_ = false;
  bool glyph_skipped_ = false;
};

// Replays the page for the job, one leaf at a time.
class TextExtractTask final : public Task {
 public:
  static constexpr size_t kArenaBlockSize = 4096;
  static constexpr size_t kArenaLargeThreshold = 1024;

  TextExtractTask(EngineContext& ctx, ReflowJobContext& job)
      : Task(ctx, kArenaBlockSize, kArenaLargeThreshold, job.StackSize()), job_(job) {}

  void Run(EngineContext& ctx) override {
    const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
      job_.resume.Wait();
      ArenaCheckpoint checkpoint(TransientArena());
      ForwardingTextConsumer consumer(job_, &job_.Content().Scope());
      RunContentForTextExtract(consumer, job_.Content());
    });
    // A cancelled task belongs to a walk that has moved on (or is gone): it touches nothing.
    if (error && error->IsRuntime(kCancelled)) ThrowError(ctx, *error);
    if (error) {
      job_.error = *error;
    } else {
      job_.finished = true;
    }
    job_.leaf_done.Set();
    if (error) ThrowError(ctx, *error);
  }

 private:
  ReflowJobContext& job_;
};

}  // namespace

size_t BlockTreeView::ChildCount(const void* node) const {
  return static_cast<const BlockTreeNode*>(node)->children.Size();
}

const void* BlockTreeView::Child(const void* node, size_t index) const {
  return static_cast<const BlockTreeNode*>(node)->children[index];
}

std::optional<ContentPosition> BlockTreeView::LeafStart(const void* leaf) const {
  return static_cast<const BlockTreeNode*>(leaf)->record.range.start.at;
}

ReflowJobContext::ReflowJobContext(TextPageContext& page, DisplayList& content,
                                   int32_t page_index, TextCaptureSink& sink, size_t stack_size)
    : ReflowJob(page.Context()),
      page_(page),
      content_(content),
      page_index_(page_index),
      sink_(sink),
      stack_size_(stack_size) {}

// The task goes first: while it unwinds it may still wait on the job's events.
ReflowJobContext::~ReflowJobContext() { task.Destroy(); }

void ReflowJobContext::Run(const BlockTreeNode& tree) {
  const BlockTreeView view;
  RenderReflowLeaves(*this, view, &tree);
}

void ReflowJobContext::LeafEnd(const TextPosition& at) {
  position = at.at;
  if (const BlockTreeNode* leaf = Leaf()) sink_.EndLeaf(*leaf);
  leaf_done.Set();
  resume.Wait();
}

TaskHandle ReflowJobContext::MakeExtractTask() {
  ++tasks_made_;
  return MakeTask<TextExtractTask>(Owner(), *this);
}

}  // namespace scryva
