#pragma once
// Runs of pages that share a value: the page table's geometry and per-page numbers.

#include <cstddef>
#include <cstdint>

#include "runtime/chunked_sequence.h"

namespace scryva {

// A page's geometry as the page table keeps it: six words whose meaning the page table gives
// them (its box and flags).
struct PageGeometry {
  int32_t words[6] = {};
  friend bool operator==(const PageGeometry&, const PageGeometry&) = default;
};

// Records {first page, payload}, ten to a block. A list starts with the catch-all record
// {kCatchAllPage, default}; the records appended later describe runs that begin at smaller
// page numbers.
template <class Payload>
class PageRunList {
 public:
  struct Record {
    int32_t first_page;
    Payload payload;
  };
  static constexpr int32_t kCatchAllPage = INT32_MAX;
  static constexpr size_t kRecordsPerBlock = 10;

  // On the heap, or on an arena (which must outlive the list).
  PageRunList(EngineContext& ctx, const Payload& fallback) : records_(ctx, kRecordsPerBlock) {
    Append(kCatchAllPage, fallback);
  }
  PageRunList(Arena& arena, const Payload& fallback) : records_(arena, kRecordsPerBlock) {
    Append(kCatchAllPage, fallback);
  }

  void Append(int32_t first_page, const Payload& payload) {
    records_.PushBack(Record{first_page, payload});
  }
  const ChunkedSequence<Record>& Records() const { return records_; }
  size_t Count() const { return records_.Count(); }

 private:
  ChunkedSequence<Record> records_;
};

using PageGeometryRunList = PageRunList<PageGeometry>;
using PageIntRunList = PageRunList<int32_t>;

}  // namespace scryva
