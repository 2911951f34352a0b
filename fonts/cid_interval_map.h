#pragma once
// CID ranges mapped to values, later definitions overriding earlier ones: what "W" and "W2"
// describe. A range is one record however many CIDs it spans, so [0 2147483647 500] costs
// as much as [0 0 500].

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
  // `run` without the CIDs before `from`.
  static Run TrimFront(Run run, int64_t from) {
    if (run.stepped) run.value += static_cast<uint32_t>(from - run.first);
    run.first = from;
    return run;
  }

  HeapVector<Run> runs_;     // in the order of definition
  HeapVector<Value> values_;
  HeapVector<Run> ordered_;  // disjoint, by first CID
};

template <class Value>
void CidIntervalMap<Value>::Finish() {
  ordered_.Clear();
  // The usual case: ranges in ascending order without overlaps.
  bool ascending = true;
  for (size_t i = 1; i < runs_.Size() && ascending; ++i) {
    ascending = runs_[i].first > runs_[i - 1].last;
  }
  if (ascending) {
    for (const Run& run : runs_) ordered_.PushBack(run);
    return;
  }
  // Otherwise the latest definition wins: walk them newest first and keep, of each, only
  // the CIDs that no newer one has claimed.
  for (size_t n = runs_.Size(); n-- > 0;) {
    Run pending = runs_[n];
    size_t at = static_cast<size_t>(
        std::upper_bound(ordered_.begin(), ordered_.end(), pending.first,
                         [](int64_t c, const Run& run) { return c < run.first; }) -
        ordered_.begin());
    if (at > 0 && ordered_[at - 1].last >= pending.first) {
      if (ordered_[at - 1].last >= pending.last) continue;
      pending = TrimFront(pending, ordered_[at - 1].last + 1);
    }
    while (true) {
      if (at < ordered_.Size() && ordered_[at].first <= pending.last) {
        // Keep the part before the claimed run, then go on after it.
        if (ordered_[at].first > pending.first) {
          Run part = pending;
          part.last = ordered_[at].first - 1;
          ordered_.Insert(at, part);
          ++at;
        }
        const int64_t resume = ordered_[at].last + 1;
        if (ordered_[at].last >= pending.last) break;
        pending = TrimFront(pending, resume);
        ++at;
        continue;
      }
      ordered_.Insert(at, pending);
      break;
    }
  }
}

}  // namespace scryva
