#pragma once
// Recording a content stream into a display list, chunk by chunk.

#include <array>
#include <cstddef>
#include <cstdint>

#include "content/display_list/display_list.h"
#include "content/display_list/recent_operator_cache.h"
#include "content/display_list/repeated_clip_path.h"
#include "content/operators/content_operator_sink.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed_rect.h"
#include "runtime/task_semaphore.h"

namespace scryva {

// The sink that writes operators into a DisplayList. It checks every operator against the
// graphics-object state, resolves once what must be resolved (XObject subtypes, ExtGStates,
// marked-content properties, intent names), commits each operator, and shrinks repeated
// state operators to one byte through its RecentOperatorCache.
//
// A malformed operator is dropped (its partial records undone) and recording goes on; the
// list keeps the kinds of what was dropped. A chunk ends after an operator that ends it (q,
// Q, BT, ET, painting, XObjects, shadings, marked content) or at the end of the data. A
// chunk stopped by a quiet error or by a shortage of memory is rolled back to the last
// committed operator and resumes there (the content reopened and read up to that
// position); any other error is stored in the list and ends the recording, and what was
// committed before it stays.
class DisplayListRecorder final : public CountedObject, public ContentOperatorSink {
 public:
  DisplayListRecorder(EngineContext& ctx, DisplayList& list);

  // One chunk; `sink` (may be null) receives the points of paths recorded by position.
  void RecordChunk(PathSink* sink);
  bool IsRestartPending() const { return restart_; }
  // The recorder's record, its input stream and the providers the input reads from.
  size_t MemorySize() const;

  bool SaveState() override;
  bool RestoreState() override;
  bool ConcatMatrix(const FixedMatrix& matrix) override;
  bool SetLineWidth(Fixed width) override;
  bool SetLineCap(int32_t cap) override;
  bool SetLineJoin(int32_t join) override;
  bool SetMiterLimit(Fixed limit) override;
  bool SetDash(const PdfContainer& array, Fixed phase) override;
  bool SetRenderingIntent(const PdfName& name) override;
  bool SetFlatness(Fixed flatness) override;
  bool SetExtGState(const PdfName& name) override;
  bool MoveTo(Fixed x, Fixed y) override;
  bool LineTo(Fixed x, Fixed y) override;
  bool CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) override;
  bool CurveToV(Fixed x2, Fixed y2, Fixed x3, Fixed y3) override;
  bool CurveToY(Fixed x1, Fixed y1, Fixed x3, Fixed y3) override;
  bool ClosePath() override;
  bool AppendRectangle(Fixed x, Fixed y, Fixed width, Fixed height) override;
  bool DoXObject(const PdfName& name) override;
  bool InlineImage(const PdfValue& dictionary, InputStream& stream) override;
  bool PaintShading(const PdfName& name) override;
  bool SetClip(int32_t rule) override;
  bool PaintPath(bool stroke, int32_t fill_rule) override;
  bool SetColorSpace(bool stroke, const PdfName& name) override;
  bool SetDeviceColor(int32_t family, bool stroke, OperandStack& stack) override;
  bool SetColor(bool stroke, bool pattern, OperandStack& stack) override;
  bool BeginText() override;
  bool EndText() override;
  bool SetCharSpacing(Fixed value) override;
  bool SetWordSpacing(Fixed value) override;
  bool SetHorizontalScaling(Fixed factor) override;
  bool SetLeading(Fixed value) override;
  bool SetFont(Fixed size, const PdfName& name) override;
  bool SetTextRenderMode(int32_t mode) override;
  bool SetTextRise(Fixed value) override;
  bool MoveText(Fixed tx, Fixed ty) override;
  bool MoveTextSetLeading(Fixed tx, Fixed ty) override;
  bool SetTextMatrix(const FixedMatrix& matrix) override;
  bool NextLine() override;
  bool ShowText(const PdfString& text) override;
  bool ShowTextArray(const PdfContainer& array) override;
  bool NextLineShowText(const PdfString& text) override;
  bool NextLineShowTextSpaced(const PdfString& text, Fixed word_spacing,
                              Fixed char_spacing) override;
  bool BeginMarkedContent(const PdfValue* properties) override;
  bool EndMarkedContent() override;
  // Undoes what the dropped operator wrote and notes its kind in the list.
  void OnOperatorDropped(MalformedOperatorKind kind) override;
  void OnNumbersClamped() override { NoteRepaired(kMalformedClampedNumbers); }

 private:
  // Where recording resumes: after the last committed operator.
  struct ResumePoint {
    uint64_t position = 0;
    int32_t state = kPageLevel;
    int32_t clip_rule = kClipNone;
    size_t opcodes = 0;
    size_t bytes = 0;
    size_t words = 0;
    size_t points = 0;
    ChunkedIterator<uint8_t> opcode_at;
    ChunkedIterator<uint8_t> bytes_at;
    ChunkedIterator<uint32_t> words_at;
  };

  // Opens the content (again) and reads it from `position`.
  void OpenContentAt(uint64_t position);
  void RememberPosition();
  void RequireState(int32_t mask);
  // Text positioning and showing: in a text object, or at page level as a repair.
  void RequireTextPlacement();
  // Notes a malformed operator that was recorded in a repaired form.
  void NoteRepaired(MalformedOperatorKind kind);
  // Ends an operator; with `lookup`, a repeat of a cached one becomes its repeat code. Only
  // the first `lookup_words` words take part in the lookup (the linear part of a matrix).
  void Commit(bool lookup, size_t lookup_words = SIZE_MAX);
  void MarkCommitted();
  void RollBack();
  // `clear_sink` false keeps the sink's path: a repeat whose points the sink holds already.
  void BeginPath(bool clear_sink = true);
  void GrowPointBounds(Fixed x, Fixed y);
  void AddPoint(Fixed x, Fixed y, PathPointKind kind);
  // The last point stored (the point stream, or the sink of a path recorded by position;
  // null when that sink is missing or empty). Runtime code 2 for an empty point stream.
  const PackedPathPoint* LastPoint();
  bool PathIsByPosition() const { return path_start_count_ >= kMaxStoredPoints; }
  bool SetValue(int32_t mask, uint8_t opcode, Fixed value);
  bool RecordTextObject(RecordedOperator* object);
  const uint8_t* CopyBytes(const uint8_t* bytes, size_t length);

  DisplayList& list_;
  ResumePoint resume_;
  uint64_t operator_position_ = 0;
  bool box_reset_ = true;
  FixedRect path_box_;
  bool path_begun_ = false;
  size_t path_start_count_ = 0;
  bool restart_ = false;
  TaskSemaphore lock_;
  RecentOperatorCache cache_;
  PathSink* sink_ = nullptr;
  uint64_t path_position_ = 0;
  // A path recorded by position keeps no points in the list, so a run of the same path (a
  // page repeating its clip a hundred thousand times) would be read again path by path on
  // every replay. The points of such a path, while it has few enough to compare, and those
  // of the last one recorded with its position: a path with the same points is recorded at
  // that earlier position, where the content gives exactly these points, and a replay finds
  // them in its sink already.
  static constexpr size_t kComparedPathPoints = 16;
  struct ComparedPath {
    std::array<PackedPathPoint, kComparedPathPoints> points{};
    size_t count = 0;
    // Every point is in `points` (false past kComparedPathPoints, or for a point left out).
    bool whole = false;
  };
  ComparedPath path_copy_;
  ComparedPath last_copy_;
  uint64_t last_copy_position_ = 0;
  // The position a by-position path is recorded at: an earlier one with the same points.
  uint64_t RecordedPathPosition();

  // The clip-only paths repeated byte for byte right after the last one are recorded without
  // being parsed (see RepeatedClipPath), all in one run record that stands for the records
  // parsing them would write; nothing that follows them records otherwise. True when there
  // was at least one.
  bool RecordClipPathRun();
  // Whether the path under construction was read alone: begun at page level since the last
  // paint, with nothing recorded or dropped since and the same BX depth at both ends. Only
  // then do its bytes alone say what it records.
  struct PathStart {
    bool fresh = false;
    size_t opcodes = 0;
    uint32_t dropped = 0;
    int compatibility_depth = 0;
  };
  PathStart path_start_;
  uint32_t dropped_operators_ = 0;
  int operator_compatibility_depth_ = 0;
  // The last clip-only path committed: the form and box its run record needs.
  struct LastClipPath {
    bool by_position = false;
    FixedRect box;
  };
  LastClipPath last_clip_;
  RepeatedClipPath repeated_clip_;
  // Open q and marked sections, to notice a Q or EMC without its opening operator.
  uint32_t saved_states_ = 0;
  uint32_t marked_sections_ = 0;
  // The provider the input stream reads, kept for measuring.
  ProviderHandle provider_;
};

}  // namespace scryva
