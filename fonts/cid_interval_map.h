#pragma once
// CID ranges mapped to values: what "W" and "W2" describe. A CID takes the value of the range
// with the greatest first CID at or below it (the later definition among equal firsts), or
// none when that range ends before the CID: overlapping definitions do not merge. A range is
// one record however many CIDs it spans, so [0 2147483647 500] costs as much as [0 0 500].

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "runtime/heap_vector.h"

namespace scryva {

template <class Value>
class CidIntervalMap {
 public:
  explicit CidIntervalMap(EngineContext& ctx) : runs_(ctx), values_(ctx), ordered_(ctx) {}

  // CIDs first..last (none when last < first) all take `value`.
  void AddRange(int64_t first, int64_t last, const Value& value) {
    if (last < first) return;
    values_.PushBack(value);
    Append(Run{first, last, static_cast<uint32_t>(values_.Size() - 1), false});
  }
  // CIDs first, first + 1, ... take the values in order.
  void AddSequence(int64_t first, const Value* values, size_t count) {
    if (count == 0) return;
    const uint32_t start = static_cast<uint32_t>(values_.Size());
    for (size_t i = 0; i < count; ++i) values_.PushBack(values[i]);
    Append(Run{first, first + static_cast<int64_t>(count) - 1, start, true});
  }
  // Settles the overrides; lookups follow.
  void Finish();

  // The value of a CID, or null when no range holds it.
  const Value* Find(int64_t cid) const {
    const Run* end = ordered_.end();
    const Run* after = std::upper_bound(ordered_.begin(), end, cid,
                                        [](int64_t c, const Run& run) { return c < run.first; });
    if (after == ordered_.begin()) return nullptr;
    const Run& run = *(after - 1);
    if (cid > run.last) return nullptr;
    return &values_[run.value + (run.stepped ? static_cast<size_t>(cid - run.first) : 0)];
  }

  size_t RunCount() const { return ordered_.Size(); }
  size_t MemorySize() const {
    return runs_.Capacity() * sizeof(Run) + ordered_.Capacity() * sizeof(Run) +
           values_.Capacity() * sizeof(Value);
  }

 private:
  struct Run {
    int64_t first;
    int64_t last;
    uint32_t value;  // index of the first CID's value
    bool stepped;    // one value per CID, else one for all
  };

  void Append(const Run& run) { runs_.PushBack(run); }

  HeapVector<Run> runs_;     // in the order of definition
  HeapVector<Value> values_;
  HeapVector<Run> ordered_;  // by first CID
};

template <class Value>
void CidIntervalMap<Value>::Finish() {
  ordered_.Clear();
  for (const Run& run : runs_) ordered_.PushBack(run);
  // In order of first CID, and of definition among equal firsts (value indexes grow with
  // each definition). `Find` consults only the last range starting at or before a CID, so a
  // range that starts inside another one hides the rest of that one.
  std::sort(ordered_.begin(), ordered_.end(), [](const Run& a, const Run& b) {
    return a.first != b.first ? a.first < b.first : a.value < b.value;
  });
}

}  // namespace scryva
