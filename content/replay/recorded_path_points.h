#pragma once
// The points of a painted-path record, as a replay hands them to its consumer: stored in the
// list, or re-read from the content for a path the list recorded by its position.

#include "content/consumer/content_consumer.h"
#include "content/display_list/display_list_format.h"
#include "content/replay/replay_cursor.h"

namespace scryva {

struct RecordedPathPoints {
  PathPointPosition first;
  PathPointPosition end;
  // The points lie in the consumer's path sink, which the next re-read replaces.
  bool reread = false;
};

// Reads the part of a painted-path record that follows its word and box. Stored points move
// the point cursor past them; a path recorded by position is re-read into the consumer's path
// sink when `wanted` (and the sink does not hold it already). Otherwise the path is empty.
RecordedPathPoints ReadRecordedPathPoints(ContentConsumer& consumer, ReplayCursor& cursor,
                                          const PathWord& word, bool wanted);

// Reads a painted-path record's word and box (new, or the last one again) and remembers
// them as the path a run record repeats.
PathWord ReadPathRecordHead(ReplayCursor& cursor, FixedRect& box);

// The points of the last path read (ReadRecordedPathPoints) once more, for a repeat of it:
// stored ones where they lie, one by position re-read as that record's would be.
RecordedPathPoints RepeatedPathPoints(ContentConsumer& consumer, ReplayCursor& cursor,
                                      bool wanted);

}  // namespace scryva
