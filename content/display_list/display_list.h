#pragma once
// The recorded form of one content stream.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "content/display_list/display_list_format.h"
#include "raster/packed_path.h"
#include "content/operators/recorded_operator.h"
#include "pdf/objects/content_scope.h"
#include "runtime/arena.h"
#include "runtime/chunked_sequence.h"
#include "runtime/counted_handle.h"
#include "runtime/error_record.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

struct ParsedExtGState;

class DisplayListRecorder;

// Told how long each recording chunk of a list took. The cache that holds a list charges that
// time to the list's entry: the purge weighs an entry by what it would cost to make again, and
// a page's recording is most of that.
class RecordingTimeSink {
 public:
  virtual void ChargeRecordingTime(uint64_t ticks) = 0;

 protected:
  ~RecordingTimeSink() = default;
};

// The path that a consumer asks a chunk to fill: while the recorder records a path by
// position, its points go here too, and the sink is labelled with the path's position, so
// that the consumer's first replay of that path needs no re-read. -1: no path.
struct PathSink {
  PackedPath* path = nullptr;
  int64_t position = -1;
};

// Four chunked streams (opcode bytes, operand bytes, 32-bit operand words, packed path
// points) and the objects that some operators carry, written by the DisplayListRecorder one
// chunk at a time as readers ask for more. Streams only grow while recording and never move
// an element, so positions held by readers stay valid; once recording is complete the list
// is immutable (except box records widened while recording and the text bounds records that
// consumers fill in).
//
// Record layout (opcode byte; operand bytes; words):
//   0 object: ; index into the object table      1 q   2 Q   3 EMC
//   4 cm: ; a b c d e f     5 w: ; width     6 J: cap;     7 j: join;     8 M: ; limit
//   9 d: ; phase n e1..en   10 i: ; flatness  11 gs: ; object index
//   12 path painting: ; path word, then a box record or position words (below)
//   13 a run of the clip-only path just before: ; count word (kPathWordNewBox set when a box
//      record follows). It stands for `count` more records of that path, points and all:
//      operators are numbered as those records are, and the path-paint count and the last
//      box stand after it as they would after them (the box record is the one the first of
//      them to begin a box would have written).
//   14 form Do: name; matrix (6 words) and BBox (4 words)   15 image Do: name;   16 sh: name;
//   17 ri: intent;   18 CS/cs: stroke, name;   19/20/21 G/RG/K: stroke; 1, 3 or 4 components
//   22 SC/SCN/sc/scn: flags, [name], n; n components   23 BT   24 ET
//   25 Tc 26 Tw 27 Tz 28 TL: ; value   29 Tf: name; size   30 Tr: mode;   31 Ts: ; rise
//   32 Td 33 TD: ; tx ty   34 Tm: ; a b c d e f   35 T*
//   36 + i: a repeat of recent-operator cache entry i; for cm and Tm the e f words follow.
// Names are a length byte (at most 255: longer names are cut) and the bytes.
class DisplayList {
 public:
  // The size of the own arena's blocks and how many elements each stream keeps to a block.
  struct Layout {
    size_t arena_block;
    size_t bytes_per_block;  // opcodes and operand bytes
    size_t words_per_block;
    size_t points_per_block;
    size_t objects_per_block;
  };
  // Large blocks for a page, whose streams grow to many kilobytes; smaller arena blocks for a
  // form's list, of which a chain of nested forms holds one per level at once; and small
  // stream blocks as well for a form of a few operators (a chain of 2,000 such forms keeps
  // 2,000 lists open), where the page's blocks would be mostly empty. Stream blocks that
  // small would cost a large form a quarter more in block headers.
  static constexpr Layout kPageLayout{16384, 400, 100, 100, 32};
  static constexpr Layout kFormLayout{4096, 400, 100, 100, 32};
  static constexpr Layout kSmallFormLayout{640, 64, 16, 16, 4};

  // `stream_arena` holds the streams and recorded objects (the list's own arena, of blocks of
  // `layout.arena_block` bytes, when null). Creates the recorder, which opens the content.
  DisplayList(EngineContext& ctx, ContentScopeHandle scope, Arena* stream_arena = nullptr,
              const Layout& layout = kPageLayout);
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;
  ~DisplayList();

  EngineContext& Context() const { return ctx_; }
  const ContentScope& Scope() const { return *scope_; }
  const ContentScopeHandle& ScopeHandle() const { return scope_; }
  Arena& StreamArena() const { return *stream_arena_; }

  ChunkedSequence<uint8_t>& Opcodes() { return opcodes_; }
  ChunkedSequence<uint8_t>& OperandBytes() { return operand_bytes_; }
  ChunkedSequence<uint32_t>& Words() { return words_; }
  ChunkedSequence<PackedPathPoint>& Points() { return points_; }
  ChunkedSequence<RecordedOperator*>& Objects() { return objects_; }
  const ChunkedSequence<uint8_t>& Opcodes() const { return opcodes_; }
  const ChunkedSequence<uint8_t>& OperandBytes() const { return operand_bytes_; }
  const ChunkedSequence<uint32_t>& Words() const { return words_; }
  const ChunkedSequence<PackedPathPoint>& Points() const { return points_; }
  const ChunkedSequence<RecordedOperator*>& Objects() const { return objects_; }

  // Records one more chunk, unless recording is complete; once it is, the recorder (its
  // lexer and input) is released. Quiet errors and running out of memory are rethrown and
  // leave the list restartable at its last committed operator; any other error is stored
  // and completes the list.
  // While a sink is set, each chunk is timed on the context's clock and its ticks handed to the
  // sink, also when the chunk ends in an error or is cancelled. A list without one is not timed.
  void RecordMore(PathSink* sink = nullptr);
  void TimeRecordingFor(RecordingTimeSink* sink) { time_sink_ = sink; }
  bool IsComplete() const { return !recorder_ || complete_; }
  // The error that ended the recording, if any; a replay rethrows it after everything
  // recorded before it.
  const std::optional<ErrorRecord>& StoredError() const { return stored_error_; }
  // Where in the content's decoded bytes the operator that failed begins: after the last
  // committed one.
  uint64_t StoredErrorPosition() const { return stored_error_position_; }
  // The kinds of the malformed operators that recording dropped so far (MalformedOperatorKind
  // bits); readers report them.
  uint32_t MalformedOperators() const { return malformed_operators_; }
  // The end of the outermost range: the opcode count where recording ended, once it has.
  std::optional<size_t> RecordedEnd() const { return recorded_end_; }
  // Records chunks until the list is complete.
  void RecordAll();
  // How many recording chunks have run: a cache that measured the list at one count knows
  // that it may have grown when the count moves on.
  uint64_t ChunksRecorded() const { return chunks_recorded_; }
  // The memory of the recording still in progress (the recorder and its unread input);
  // 0 once the recording is complete.
  size_t RecorderMemorySize() const;

  // Writers: each appends to the streams (runtime code 0 when memory is short); the recorder
  // commits the operator afterwards.
  void AppendOpcode(uint8_t opcode) { opcodes_.PushBack(opcode); }
  void AppendByte(uint8_t byte) { operand_bytes_.PushBack(byte); }
  void AppendWord(uint32_t word) { words_.PushBack(word); }
  void AppendFixed(Fixed value) { words_.PushBack(static_cast<uint32_t>(value)); }
  void AppendName(std::string_view name);
  // Opcode `opcode` (0 or 11) and the index that `object` will have in the object table;
  // the object is entered last, so that a failure leaves the table as it was.
  uint32_t AppendObject(uint8_t opcode, RecordedOperator* object);
  void AppendMatrixOperator(uint8_t opcode, const FixedMatrix& matrix);
  void AppendForm(std::string_view name, const FixedMatrix& matrix, const FixedRect& box);
  void AppendBox(const FixedRect& box);
  void WidenLastBox(const FixedRect& box);
  void AppendPathPaint(uint32_t point_count, bool stroke, int32_t fill_rule, int32_t clip_rule,
                       const FixedRect& box);
  void AppendPathPaintByPosition(uint64_t position, bool stroke, int32_t fill_rule,
                                 int32_t clip_rule, const FixedRect& box);
  // `count` more clip-only paths like the one just recorded, with that path's box.
  void AppendClipPathRun(uint32_t count, bool by_position, const FixedRect& box);
  uint32_t PathPaintCount() const { return path_paint_count_; }

  // The graphics states parsed so far, packed (`packed_ext_gstate.h`), each distinct one
  // once: a gs records the state's number. A page that names thousands of states, each once,
  // keeps per name a word here and the few words of what its state sets.
  uint32_t AddExtGState(const ParsedExtGState& record);
  const uint32_t* ExtGStateAt(uint32_t index) const { return (*ext_gstates_).At(index); }
  // The state recorded for entry `entry` of the ExtGState resources (of `entry_count`),
  // remembered by RememberExtGState: a name used again is neither resolved nor parsed again,
  // and the memo keys on the place of the name in the page's own dictionary rather than on a
  // copy of it.
  std::optional<uint32_t> FindExtGState(uint32_t entry) const;
  void RememberExtGState(uint32_t entry, size_t entry_count, uint32_t index);
  // Heap bytes of the index that finds equal states.
  size_t ExtGStateIndexBytes() const;

 private:
  friend class DisplayListRecorder;

  uint32_t FindEqualExtGState(const uint32_t* packed, size_t length, size_t& slot) const;
  void GrowExtGStateIndex();

  void Complete() {
    complete_ = true;
    recorded_end_ = opcodes_.Count();
  }

  EngineContext& ctx_;
  Arena own_arena_;
  Arena* stream_arena_;
  ChunkedSequence<uint8_t> opcodes_;
  ChunkedSequence<uint8_t> operand_bytes_;
  ChunkedSequence<uint32_t> words_;
  uint32_t path_paint_count_ = 0;
  FixedRect last_box_;
  ChunkedIterator<uint32_t> last_box_at_;
  bool has_last_box_ = false;
  ChunkedSequence<PackedPathPoint> points_;
  ChunkedSequence<RecordedOperator*> objects_;
  // Made at the first gs: most lists have none.
  std::optional<ChunkedSequence<const uint32_t*>> ext_gstates_;
  // Open addressing over the states' words: a state's number plus one, 0 for an empty slot.
  std::optional<HeapVector<uint32_t>> ext_gstate_index_;
  // Per entry of the ExtGState resources, the state's number plus one (0: not yet parsed);
  // in the arena, sized at the first name found.
  uint32_t* ext_gstate_by_entry_ = nullptr;
  size_t ext_gstate_entries_ = 0;
  ContentScopeHandle scope_;
  CountedHandle<DisplayListRecorder> recorder_;
  bool complete_ = false;
  uint64_t chunks_recorded_ = 0;
  RecordingTimeSink* time_sink_ = nullptr;
  std::optional<size_t> recorded_end_;
  std::optional<ErrorRecord> stored_error_;
  uint64_t stored_error_position_ = 0;
  uint32_t malformed_operators_ = 0;
};

}  // namespace scryva
