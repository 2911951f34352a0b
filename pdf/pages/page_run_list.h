#pragma once
// Runs of pages that share a value: the page table's geometry and per-page numbers.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "runtime/chunked_sequence.h"
#include "runtime/fixed.h"

namespace scryva {

// A page's geometry as the page table keeps it.
struct PageGeometry {
  // 1 while the value is an estimate (copied from an earlier page, or the default page).
  int32_t estimated = 0;
  // The page's rotation: 0, 90, 180 or 270.
  int32_t rotate = 0;
  // The visible box in points.
  Fixed x0 = 0;
  Fixed y0 = 0;
  Fixed x1 = 0;
  Fixed y1 = 0;

  // Every field, the estimated flag included.
  friend bool operator==(const PageGeometry&, const PageGeometry&) = default;
};

// The same rotation and box, estimated or not.
constexpr bool PageGeometrySameShape(const PageGeometry& a, const PageGeometry& b) {
  return a.rotate == b.rotate && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Records {end page, payload}, ten to a block, sorted by end page. A record covers the pages
// from the previous record's end (its own first page; the smallest page for the first record)
// up to its end, exclusive. A list starts with one record whose end is kCatchAllPage; the last
// record also answers every page beyond its end. Neighbouring records never hold equal
// payloads once Assign has run.
template <class Payload>
class PageRunList {
 public:
  struct Record {
    int32_t end_page;
    Payload payload;
  };
  static constexpr int32_t kCatchAllPage = INT32_MAX;
  static constexpr size_t kRecordsPerBlock = 10;

  // On the heap, or on an arena (which must outlive the list).
  PageRunList(EngineContext& ctx, const Payload& fallback) : records_(ctx, kRecordsPerBlock) {
    records_.PushBack(Record{kCatchAllPage, fallback});
  }
  PageRunList(Arena& arena, const Payload& fallback) : records_(arena, kRecordsPerBlock) {
    records_.PushBack(Record{kCatchAllPage, fallback});
  }

  const ChunkedSequence<Record>& Records() const { return records_; }
  size_t Count() const { return records_.Count(); }

  // The record that covers `page`: the first whose end exceeds it, else the last.
  const Record& Find(int32_t page) { return *FindRecord(page); }

  // The pages [first, end) get `payload`; nothing when first >= end. Records wholly inside
  // the range go, and a neighbour with the same payload absorbs the range. Runtime code 0
  // (and the list unchanged) when a block cannot be added.
  void Assign(int32_t first, int32_t end, const Payload& payload) {
    if (first >= end) return;
    using Iterator = typename ChunkedSequence<Record>::Iterator;
    const bool from_smallest = first == INT32_MIN;
    Iterator p = from_smallest ? records_.begin() : FindRecord(first - 1);
    Iterator q = p;
    ptrdiff_t covered = 0;
    while (q != records_.end() && q->end_page <= end) {
      ++q;
      ++covered;
    }
    const Payload left = p->payload;
    // A record must end p's run at `first`, unless p's run simply goes on with the payload.
    const bool keep_left = !(left == payload) && !from_smallest;
    // A record must end the new run at `end`, unless q's run extends down over it.
    const bool need_right = q == records_.end() || !(q->payload == payload);
    const ptrdiff_t wanted = ptrdiff_t{keep_left} + ptrdiff_t{need_right};
    if (covered < wanted) {
      const ptrdiff_t offset = Distance(p, records_.begin());
      OpenGap(offset, wanted - covered);
      p = records_.begin();
      p.Advance(offset);
    } else if (covered > wanted) {
      Iterator last = p;
      last.Advance(covered - wanted);
      records_.EraseRange(p, last);
    }
    if (keep_left) {
      *p = Record{first, left};
      ++p;
    }
    if (need_right) *p = Record{end, payload};
  }
  // Assign of the one page [page, page + 1).
  void AssignOne(int32_t page, const Payload& payload) {
    if (page != INT32_MAX) Assign(page, page + 1, payload);
  }

 private:
  typename ChunkedSequence<Record>::Iterator FindRecord(int32_t page) {
    return records_.UpperBound(page, [](const Record& record) { return record.end_page; });
  }

  // `count` more records at position `offset`: the records from there on move up.
  void OpenGap(ptrdiff_t offset, ptrdiff_t count) {
    // The new slots are added first, so that running out of memory changes nothing.
    const Record last = records_.Back();
    ptrdiff_t added = 0;
    try {
      for (; added < count; ++added) records_.PushBack(last);
    } catch (...) {
      for (; added > 0; --added) records_.PopBack();
      throw;
    }
    auto to = std::prev(records_.end());
    auto from = to;
    from.Advance(-count);
    auto stop = records_.begin();
    stop.Advance(offset);
    // Walks down from the old last record to `offset`, moving each up by `count`.
    while (true) {
      *to = *from;
      if (from == stop) break;
      --to;
      --from;
    }
  }

  ChunkedSequence<Record> records_;
};

using PageGeometryRunList = PageRunList<PageGeometry>;
using PageIntRunList = PageRunList<int32_t>;

}  // namespace scryva
