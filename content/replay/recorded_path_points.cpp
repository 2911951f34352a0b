#include "content/replay/recorded_path_points.h"

namespace scryva {

RecordedPathPoints ReadRecordedPathPoints(ContentConsumer& consumer, ReplayCursor& cursor,
                                          const PathWord& word, bool wanted) {
  RecordedPathPoints path{cursor.points, cursor.points, false};
  if (!word.by_position) {
    cursor.points.Advance(static_cast<std::ptrdiff_t>(word.count_or_position));
    cursor.points_consumed += word.count_or_position;
    path.end = cursor.points;
    return path;
  }
  uint64_t position = word.count_or_position;
  if (word.long_position) {
    position = static_cast<uint64_t>(cursor.NextWord()) << 32;
    position |= cursor.NextWord();
  }
  PathSink* sink = consumer.GetPathSink();
  if (!wanted || sink == nullptr || sink->path == nullptr) return path;
  if (sink->position != static_cast<int64_t>(position)) {
    sink->path->Clear();
    sink->position = -1;
    if (!cursor.rereader) cursor.rereader.emplace(cursor.list.ScopeHandle());
    cursor.rereader->RereadPath(consumer.Context(), position, *sink->path);
    sink->position = static_cast<int64_t>(position);
  }
  return {sink->path->begin(), sink->path->end(), true};
}

}  // namespace scryva
