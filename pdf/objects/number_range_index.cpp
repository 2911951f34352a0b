#include "pdf/objects/number_range_index.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "runtime/accounted_memory.h"

namespace scryva {

// A slab's nodes follow its header, each with room for a piece (the larger kind).
struct NumberRangeIndex::NodeSlabs::Slab {
  Slab* next;
  size_t nodes;
};

namespace {

constexpr size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

void* NumberRangeIndex::NodeSlabs::Take() {
  static_assert(sizeof(Piece) >= sizeof(Interval) && sizeof(Piece) >= sizeof(void*));
  constexpr size_t kHeaderBytes = RoundUp(sizeof(Slab), alignof(std::max_align_t));
  constexpr size_t kNodeBytes = RoundUp(sizeof(Piece), alignof(Piece));
  if (free_ != nullptr) {
    void* node = free_;
    free_ = *static_cast<void**>(node);
    return node;
  }
  if (slabs_ == nullptr || used_ == slabs_->nodes) {
    const size_t nodes =
        slabs_ == nullptr ? kFirstSlabNodes : std::min(slabs_->nodes * 2, kMaxSlabNodes);
    const size_t bytes = kHeaderBytes + nodes * kNodeBytes;
    auto* slab = static_cast<Slab*>(AllocateOrThrow(ctx_, bytes));
    slab->next = slabs_;
    slab->nodes = nodes;
    slabs_ = slab;
    used_ = 0;
    bytes_ += bytes;
    ++allocations_;
  }
  return reinterpret_cast<std::byte*>(slabs_) + kHeaderBytes + kNodeBytes * used_++;
}

void NumberRangeIndex::NodeSlabs::Give(void* node) {
  *static_cast<void**>(node) = free_;
  free_ = node;
}

void NumberRangeIndex::NodeSlabs::Release() {
  while (slabs_ != nullptr) {
    Slab* next = slabs_->next;
    FreeAccounted(ctx_, slabs_);
    slabs_ = next;
  }
  used_ = 0;
  free_ = nullptr;
  bytes_ = 0;
}

NumberRangeIndex::NumberRangeIndex(EngineContext& ctx)
    : slabs_(ctx),
      pieces_(ByFirst(), FreePiece{&slabs_}),
      claimed_(ByFirst(), FreeInterval{&slabs_}) {}

NumberRangeIndex::~NumberRangeIndex() = default;

void NumberRangeIndex::Clear() {
  pieces_.Clear();
  claimed_.Clear();
  slabs_.Release();
}

void NumberRangeIndex::FreePiece::operator()(Piece* piece) const {
  piece->~Piece();
  slabs->Give(piece);
}

void NumberRangeIndex::FreeInterval::operator()(Interval* interval) const {
  interval->~Interval();
  slabs->Give(interval);
}

size_t NumberRangeIndex::MemorySize() const { return sizeof(*this) + slabs_.Bytes(); }

void NumberRangeIndex::AddPiece(int64_t first, int64_t end, uint32_t owner) {
  // A piece that continues the one before it for the same owner only lengthens it: a
  // section whose subsections follow one another costs one piece.
  Piece* before = pieces_.FindBelow(first);
  if (before != nullptr && before->end == first && before->owner == owner) {
    before->end = end;
    return;
  }
  Piece* piece = ::new (slabs_.Take()) Piece();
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
      FreeNode(at);
    }
    at = next;
  }
  if (cursor < end) AddPiece(cursor, end, owner);
  if (merged != nullptr) {
    merged->first = merged_first;
    merged->end = merged_end;
    return;
  }
  Interval* interval = ::new (slabs_.Take()) Interval();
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
