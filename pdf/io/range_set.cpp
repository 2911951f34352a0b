#include "pdf/io/range_set.h"

namespace scryva {

template <class Int>
IntervalSet<Int>::IntervalSet(EngineContext& ctx)
    : arena_(ctx, kArenaBlockSize, kArenaLargeThreshold) {}

template <class Int>
IntervalSet<Int>::IntervalSet(EngineContext& ctx, Int start, Int end) : IntervalSet(ctx) {
  Insert(start, end);
}

template <class Int>
IntervalSet<Int>::IntervalSet(const IntervalSet& other) : IntervalSet(other.Context()) {
  CopyFrom(other);
}

template <class Int>
IntervalSet<Int>& IntervalSet<Int>::operator=(const IntervalSet& other) {
  if (this == &other) return *this;
  tree_.Clear();
  arena_.Clear();
  CopyFrom(other);
  return *this;
}

template <class Int>
void IntervalSet<Int>::CopyFrom(const IntervalSet& other) {
  // In order, so each node goes to the right end of the tree.
  for (const Node* node = other.First(); node != nullptr; node = Next(node)) {
    Node* copy = arena_.New<Node>();
    copy->start = node->start;
    copy->end = node->end;
    tree_.InsertOrReplace(copy, copy->start);
  }
}

template <class Int>
bool IntervalSet<Int>::Contains(Int value) const {
  const Node* node = tree_.FindFloor(value);
  return node != nullptr && value < node->end;
}

template <class Int>
bool IntervalSet<Int>::ContainsRange(Int start, Int end) const {
  if (start >= end) return true;
  const Node* node = tree_.FindFloor(start);
  return node != nullptr && end <= node->end;
}

template <class Int>
void IntervalSet<Int>::Removed(Node* node) {
  tree_.SpliceOut(node);
  if (callback_ != nullptr) callback_(owner_, *node);
}

template <class Int>
void IntervalSet<Int>::Insert(Int start, Int end) {
  if (start >= end) return;
  // The node nearest below may overlap or touch the new range from the left.
  Node* below = tree_.FindFloor(start);
  if (below != nullptr && below->end < start) below = nullptr;
  if (below != nullptr && below->end >= end) return;
  // Taken before anything is removed, so that running out of memory loses no range.
  Node* fresh = arena_.New<Node>();
  if (below != nullptr) {
    start = below->start;
    Removed(below);
  }
  // Every node that starts inside the new range or right at its end is swallowed.
  for (Node* node = tree_.FindCeiling(start); node != nullptr && node->start <= end;) {
    Node* next = Tree::Next(node);
    if (node->end > end) end = node->end;
    Removed(node);
    node = next;
  }
  fresh->start = start;
  fresh->end = end;
  tree_.InsertOrReplace(fresh, start);
}

template class IntervalSet<int32_t>;
template class IntervalSet<int64_t>;

}  // namespace scryva
