#include "pdf/objects/number_range_index.h"

#include <algorithm>

#include "runtime/accounted_memory.h"

namespace scryva {

NumberRangeIndex::NumberRangeIndex(EngineContext& ctx)
    : ctx_(ctx), pieces_(ByFirst(), FreePiece{&ctx}), claimed_(ByFirst(), FreeInterval{&ctx}) {}

NumberRangeIndex::~NumberRangeIndex() = default;

void NumberRangeIndex::Clear() {
  pieces_.Clear();
  claimed_.Clear();
}

void NumberRangeIndex::FreePiece::operator()(Piece* piece) const { DeleteAccounted(*ctx, piece); }

void NumberRangeIndex::FreeInterval::operator()(Interval* interval) const {
  DeleteAccounted(*ctx, interval);
}

size_t NumberRangeIndex::MemorySize() const {
  return sizeof(*this) + pieces_.Size() * sizeof(Piece) + claimed_.Size() * sizeof(Interval);
}

void NumberRangeIndex::AddPiece(int64_t first, int64_t end, uint32_t owner) {
  // A piece that continues the one before it for the same owner only lengthens it: a
  // section whose subsections follow one another costs one piece.
  Piece* before = pieces_.FindBelow(first);
  if (before != nullptr && before->end == first && before->owner == owner) {
    before->end = end;
    return;
  }
  Piece* piece = NewAccounted<Piece>(ctx_);
  piece->first = first;
  piece->end = end;
  piece->owner = owner;
  pieces_.InsertOrReplace(piece, first);
}

void NumberRangeIndex::Claim(int64_t first, int64_t end, uint32_t owner) {
  if (first >= end) return;
  // The union intervals that overlap or touch [first, end) are merged into one, and the
  // gaps between them are the numbers this claim takes.
  Interval* at = claimed_.FindFloor(first);
  if (at == nullptr || at->end < first) at = claimed_.FindAbove(first);
  int64_t merged_first = first;
  int64_t merged_end = end;
  int64_t cursor = first;
  Interval* merged = nullptr;
  while (at != nullptr && at->first <= end) {
    if (at->first > cursor) AddPiece(cursor, at->first, owner);
    cursor = std::max(cursor, at->end);
    merged_first = std::min(merged_first, at->first);
    merged_end = std::max(merged_end, at->end);
    Interval* next = claimed_.Next(at);
    if (merged == nullptr) {
      // The first interval met becomes the merged one; its key may only move down, past
      // no other interval.
      merged = at;
    } else {
      claimed_.SpliceOut(at);
      DeleteAccounted(ctx_, at);
    }
    at = next;
  }
  if (cursor < end) AddPiece(cursor, end, owner);
  if (merged != nullptr) {
    merged->first = merged_first;
    merged->end = merged_end;
    return;
  }
  Interval* interval = NewAccounted<Interval>(ctx_);
  interval->first = first;
  interval->end = end;
  claimed_.InsertOrReplace(interval, first);
}

bool NumberRangeIndex::Find(int64_t number, uint32_t* owner) const {
  const Piece* piece = pieces_.FindFloor(number);
  if (piece == nullptr || number >= piece->end) return false;
  *owner = piece->owner;
  return true;
}

}  // namespace scryva
