#pragma once
// Where a replay stands in a display list, and the nested ranges of q ... Q and BT ... ET.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "content/display_list/display_list.h"
#include "content/paths/path_collector.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class ContentConsumer;
class RecentOperatorCache;

// One q ... Q or BT ... ET being replayed (or the run's outermost range), on the stack of
// the call that opened it. Q and ET close it at the opcode after them. The outermost range
// (no parent) is never closed by an operator: it ends where the recording ended.
struct ReplayRange {
  // Opcode index where the range begins.
  size_t start = 0;
  // Opcode index after the operator that closed it; none while open.
  std::optional<size_t> end;
  // Opened by BT (else by q or the run itself).
  bool text = false;
  ReplayRange* parent = nullptr;
  bool open = true;

  void Close(size_t at) {
    end = at;
    open = false;
  }
};

// The read positions of one RunContentStream, shared by its nested ranges.
struct ReplayCursor {
  explicit ReplayCursor(DisplayList& list);

  DisplayList& list;
  ReplayRange* range = nullptr;
  ChunkedIterator<PackedPathPoint> points;
  size_t points_consumed = 0;
  ChunkedIterator<uint8_t> opcode;
  size_t opcode_index = 0;
  ChunkedIterator<uint8_t> bytes;
  ChunkedIterator<uint32_t> words;
  // The four words of the last box record read: later path records may share it.
  ChunkedIterator<uint32_t> last_box;
  // Objects are mostly met in table order; a cursor spares walking the table from its start.
  ChunkedIterator<RecordedOperator*> object_at;
  size_t object_index = 0;
  // Made on the first by-position path.
  std::optional<PathRereader> rereader;
  // The last painted-path record read: a run record (kOpClipPathRun) repeats it. Stored
  // points are where the record's were; a path by position is found at `position`.
  struct LastPath {
    uint32_t word = 0;  // as recorded (DecodePathWord)
    FixedRect box{};
    ChunkedIterator<PackedPathPoint> first;
    uint64_t position = 0;
  };
  LastPath last_path;
  // The repeats of a run record still to be replayed one by one (each an operator).
  uint32_t run_left = 0;
  // Painted paths read so far, repeats included, and the count from which a run's repeats
  // read the run's box record: by position, a record reads the box the last multiple of
  // kPathsPerBox began (before that, the box of the path the run repeats).
  uint32_t path_records = 0;
  uint32_t run_box_from = UINT32_MAX;
  // Open marked-content sections, and the depth of the outermost one that hides its content
  // (0 while nothing is hidden). Hidden content changes the state but paints nothing.
  int marked_depth = 0;
  int hidden_depth = 0;

  bool Hidden() const { return hidden_depth != 0; }

  uint8_t NextByte() { return *bytes++; }
  uint32_t NextWord() { return *words++; }
  Fixed NextFixed() { return static_cast<Fixed>(*words++); }
  FixedMatrix NextMatrix();
  FixedRect NextBox();
  // Reads a box record and remembers where it lies.
  FixedRect ReadNextBox();
  // The remembered box again; the word cursor does not move.
  FixedRect ReadLastBox() const;
  // Steps over a name: its length byte and bytes.
  void SkipName();
  void SkipWords(size_t count) { words.Advance(static_cast<std::ptrdiff_t>(count)); }
  RecordedOperator* ObjectAt(size_t index);
};

}  // namespace scryva
