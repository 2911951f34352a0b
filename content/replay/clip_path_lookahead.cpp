#include "content/replay/clip_path_lookahead.h"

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

// Consumes the clip-only path at the cursor: as the replay would, up to the consumer's paint.
void FoldNextPath(ContentConsumer& consumer, ReplayCursor& cursor, ClipPathFolder& folder) {
  ++cursor.opcode;
  ++cursor.opcode_index;
  consumer.BeginOperator();
  const PathWord word = DecodePathWord(cursor.NextWord());
  const FixedRect box = word.new_box ? cursor.ReadNextBox() : cursor.ReadLastBox();
  const bool visible = consumer.IsBoxVisible(box, false);
  const RecordedPathPoints path = ReadRecordedPathPoints(consumer, cursor, word, true);
  // An empty path clips nothing, as the replay's paint leaves it on its own.
  if (path.first == path.end) return;
  folder.FoldClipPath(path.reread || (visible && !word.by_position), path.first, path.end,
                      word.clip_rule, path.reread);
}

}  // namespace

void ReplayClipPaths(ContentConsumer& consumer, ReplayCursor& cursor, ClipPathFolder& folder) {
  EngineContext& ctx = consumer.Context();
  while (cursor.range->open) {
    if (!FetchRecordedOperator(cursor.list, cursor.opcode_index, consumer.GetPathSink())) return;
    const uint8_t opcode = *cursor.opcode;
    if (IsMarkedContentAhead(cursor, opcode)) {
      ReplayNextOperator(consumer, cursor);
    } else if (opcode == kOpPaintPath) {
      const PathWord word = DecodePathWord(*cursor.words);
      if (word.stroke || word.fill_rule != kFillNone || word.clip_rule == kClipNone) return;
      // No arena checkpoint around the path: what the folder keeps of it lasts as long as
      // the clip it joins.
      FoldNextPath(consumer, cursor, folder);
    } else {
      return;
    }
    ChargeWorkBudget(ctx, kReplayOperatorUnits);
  }
}

}  // namespace scryva
