#pragma once
// Replaying a display list into a ContentConsumer, recording more as the replay needs it.

#include <cstddef>

#include "content/consumer/content_consumer.h"
#include "content/display_list/display_list.h"
#include "content/replay/replay_cursor.h"

namespace scryva {

// Replays the whole list into `consumer`, recording what is still missing, chunk by chunk.
// When the recording ended with a stored error, that error is thrown once everything
// recorded before it has been replayed, in this and in every later replay of the list.
void RunContentStream(DisplayList& list, ContentConsumer& consumer);

// Replays `range` until it is closed (Q, ET) or the data ends, recording as needed.
void ReplayOperators(ReplayRange& range, ContentConsumer& consumer, ReplayCursor& cursor);
// The same over a range that is recorded to its end (a text object whose ET was found).
void ReplayRecordedOperators(ReplayRange& range, ContentConsumer& consumer,
                             ReplayCursor& cursor);

// Replays the one operator at the cursor, which must be recorded (FetchRecordedOperator).
void ReplayNextOperator(ContentConsumer& consumer, ReplayCursor& cursor);

// True when an operator is recorded at `opcode_index`; at the end of what is recorded, a
// list still being recorded records until it has one more operator or is complete.
bool FetchRecordedOperator(DisplayList& list, size_t opcode_index, PathSink* sink);
// True when an operator follows the cursor: a repeat of a run being replayed, or a recorded
// one (FetchRecordedOperator).
bool HasOperatorAhead(ReplayCursor& cursor, PathSink* sink);
// Reads a run record's operands after its opcode (its box record becomes the last box) and
// returns its repeat count.
uint32_t ReadClipPathRunHead(ReplayCursor& cursor);
// Whether an ET (or Q) follows the cursor in the content, recording as needed; the cursor
// does not move.
bool FindTextObjectEnd(const ReplayCursor& cursor);

// q ... Q: a copy of the state for the range, replayed in place, or on a SavedStateTask
// with a fresh stack when the current task's stack is nearly used.
void RunSavedStateGuarded(ContentConsumer& consumer, ReplayRange& range, ReplayCursor& cursor);
void RunSavedStateRange(ContentConsumer& consumer, ReplayRange& range, ReplayCursor& cursor);

// Work units charged per replayed operator: recording may run for a fetched one.
inline constexpr int32_t kReplayOperatorUnits = 500;
inline constexpr int32_t kRecordedOperatorUnits = 100;

}  // namespace scryva
