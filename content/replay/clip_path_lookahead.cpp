#include "content/replay/clip_path_lookahead.h"

#include <utility>

#include "content/display_list/display_list_format.h"
#include "content/operators/content_operator_sink.h"
#include "content/replay/display_list_replay.h"
#include "content/replay/recorded_path_points.h"
#include "runtime/engine_context.h"
#include "runtime/work_budget.h"

namespace scryva {

namespace {

bool IsMarkedContentAhead(ReplayCursor& cursor, uint8_t opcode) {
  if (opcode == kOpEndMarkedContent) return true;
  return opcode == kOpRecordedObject &&
         cursor.ObjectAt(*cursor.words)->Kind() == kRecordedMarkedContent;
}

// The last path folded, when it was recorded by position. A record naming the same content
// position is the same path (the recorder names one position for a run of equal paths); with
// the same box and clip rule it is as visible as that one and clips exactly as it did, so it
// is consumed without being read or folded again.
struct FoldedByPosition {
  bool valid = false;
  uint64_t position = 0;
  int32_t clip_rule = 0;
  FixedRect box{};
};

uint64_t PeekPathPosition(const ReplayCursor& cursor, const PathWord& word) {
  if (!word.long_position) return word.count_or_position;
  ChunkedIterator<uint32_t> at = cursor.words;
  const uint64_t high = *at;
  ++at;
  return high << 32 | *at;
}

// Consumes the clip-only path at the cursor: as the replay would, up to the consumer's paint.
void FoldNextPath(ContentConsumer& consumer, ReplayCursor& cursor, ClipPathFolder& folder,
                  FoldedByPosition& last) {
  ++cursor.opcode;
  ++cursor.opcode_index;
  consumer.BeginOperator();
  FixedRect box;
  const PathWord word = ReadPathRecordHead(cursor, box);
  if (!word.by_position) {
    last.valid = false;
  } else {
    const uint64_t position = PeekPathPosition(cursor, word);
    if (last.valid && last.position == position && last.clip_rule == word.clip_rule &&
        last.box == box) {
      // Steps over the position words only.
      ReadRecordedPathPoints(consumer, cursor, word, false);
      return;
    }
    last = {true, position, word.clip_rule, box};
  }
  const bool visible = consumer.IsBoxVisible(box, false);
  const RecordedPathPoints path = ReadRecordedPathPoints(consumer, cursor, word, true);
  // An empty path clips nothing, as the replay's paint leaves it on its own.
  if (path.first == path.end) return;
  folder.FoldClipPath(path.reread || (visible && !word.by_position), path.first, path.end,
                      word.clip_rule, path.reread);
}

// The repeats of a run record, or those of one that the replay began: the same path, under
// the same state, as the path folded or clipped just before them, so they add nothing to
// the clip (folding a path again changes nothing; see FoldedClip). They are numbered and
// charged as operators, all in one step.
void ConsumeRepeats(ContentConsumer& consumer, ReplayCursor& cursor, uint32_t count) {
  consumer.BeginOperators(count);
  cursor.path_records += count;
  EngineContext& ctx = consumer.Context();
  for (uint32_t left = count; left != 0;) {
    const uint32_t step = left < 1000 ? left : 1000;
    ChargeWorkBudget(ctx, static_cast<int32_t>(step) * kReplayOperatorUnits);
    left -= step;
  }
}

}  // namespace

void ReplayClipPaths(ContentConsumer& consumer, ReplayCursor& cursor, ClipPathFolder& folder) {
  EngineContext& ctx = consumer.Context();
  FoldedByPosition last;
  if (cursor.run_left != 0) ConsumeRepeats(consumer, cursor, std::exchange(cursor.run_left, 0));
  while (cursor.range->open) {
    if (!FetchRecordedOperator(cursor.list, cursor.opcode_index, consumer.GetPathSink())) return;
    const uint8_t opcode = *cursor.opcode;
    if (opcode == kOpClipPathRun) {
      ++cursor.opcode;
      ++cursor.opcode_index;
      ConsumeRepeats(consumer, cursor, ReadClipPathRunHead(cursor));
      continue;
    }
    if (IsMarkedContentAhead(cursor, opcode)) {
      // Marked content may hide what follows: the next path is judged afresh.
      last.valid = false;
      ReplayNextOperator(consumer, cursor);
    } else if (opcode == kOpPaintPath) {
      const PathWord word = DecodePathWord(*cursor.words);
      if (word.stroke || word.fill_rule != kFillNone || word.clip_rule == kClipNone) return;
      // No arena checkpoint around the path: what the folder keeps of it lasts as long as
      // the clip it joins.
      FoldNextPath(consumer, cursor, folder, last);
    } else {
      return;
    }
    ChargeWorkBudget(ctx, kReplayOperatorUnits);
  }
}

}  // namespace scryva
