#include "content/replay/recorded_path_points.h"

namespace scryva {
namespace {

// A path by position: re-read into the consumer's sink unless the sink holds it already.
RecordedPathPoints PathAtPosition(ContentConsumer& consumer, ReplayCursor& cursor,
                                  uint64_t position, bool wanted) {
  RecordedPathPoints path{cursor.points, cursor.points, false};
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

}  // namespace

PathWord ReadPathRecordHead(ReplayCursor& cursor, FixedRect& box) {
  const uint32_t recorded = cursor.NextWord();
  const PathWord word = DecodePathWord(recorded);
  box = word.new_box ? cursor.ReadNextBox() : cursor.ReadLastBox();
  cursor.last_path.word = recorded;
  cursor.last_path.box = box;
  ++cursor.path_records;
  return word;
}

RecordedPathPoints ReadRecordedPathPoints(ContentConsumer& consumer, ReplayCursor& cursor,
                                          const PathWord& word, bool wanted) {
  ReplayCursor::LastPath& last = cursor.last_path;
  if (!word.by_position) {
    last.first = cursor.points;
    cursor.points.Advance(static_cast<std::ptrdiff_t>(word.count_or_position));
    cursor.points_consumed += word.count_or_position;
    return {last.first, cursor.points, false};
  }
  uint64_t position = word.count_or_position;
  if (word.long_position) {
    position = static_cast<uint64_t>(cursor.NextWord()) << 32;
    position |= cursor.NextWord();
  }
  last.position = position;
  return PathAtPosition(consumer, cursor, position, wanted);
}

RecordedPathPoints RepeatedPathPoints(ContentConsumer& consumer, ReplayCursor& cursor,
                                      bool wanted) {
  const ReplayCursor::LastPath& last = cursor.last_path;
  const PathWord word = DecodePathWord(last.word);
  if (!word.by_position) {
    ChunkedIterator<PackedPathPoint> end = last.first;
    end.Advance(static_cast<std::ptrdiff_t>(word.count_or_position));
    return {last.first, end, false};
  }
  return PathAtPosition(consumer, cursor, last.position, wanted);
}

}  // namespace scryva
