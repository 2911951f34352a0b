#include "pdf/objects/load_tracker.h"

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {

LoadTracker::Mark::Mark(LoadTracker& tracker, LoadKind kind, uint64_t key, uint64_t detail)
    : tracker_(tracker),
      task_(&tracker.Context().CurrentTask()),
      kind_(kind),
      key_(key),
      detail_(detail) {
  for (const Entry& entry : tracker_.marks_) {
    if (entry.task == task_ && entry.kind == kind_ && entry.key == key_ &&
        entry.detail == detail_) {
      ThrowRuntimeError(tracker_.Context(), kMalformed);
    }
  }
  tracker_.marks_.PushBack(Entry{task_, kind_, key_, detail_});
}

LoadTracker::Mark::~Mark() {
  // Marks of one task nest, but tasks interleave: search from the newest.
  HeapVector<Entry>& marks = tracker_.marks_;
  for (size_t i = marks.Size(); i-- > 0;) {
    const Entry& entry = marks[i];
    if (entry.task == task_ && entry.kind == kind_ && entry.key == key_ &&
        entry.detail == detail_) {
      marks.Erase(i);
      return;
    }
  }
}

}  // namespace scryva
