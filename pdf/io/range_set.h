#pragma once
// Sets of half-open ranges: byte ranges of a file, page numbers of a document.

#include <cstddef>
#include <cstdint>

#include "runtime/arena.h"
#include "runtime/ordered_tree.h"

namespace scryva {

class EngineContext;

// A set of disjoint half-open ranges [start, end) of a signed integer type, ordered by start.
// Ranges never touch: an insertion merges whatever it overlaps or touches. Nodes live on the
// set's own arena and are freed all at once, with the set or when it is assigned anew.
template <class Int>
class IntervalSet {
 public:
  struct Node : OrderedTreeNode {
    Int start;
    Int end;
  };
  // Called with every node an insertion removes (merged into the new range).
  using RemovalCallback = void (*)(void* owner, const Node& node);

  explicit IntervalSet(EngineContext& ctx);
  // The set of the one range [start, end) (empty when start >= end).
  IntervalSet(EngineContext& ctx, Int start, Int end);
  // Copies the other's ranges onto an arena of its own; the callback is not copied.
  IntervalSet(const IntervalSet& other);
  // Self-assignment keeps the set as it is.
  IntervalSet& operator=(const IntervalSet& other);

  EngineContext& Context() const { return arena_.Context(); }
  bool IsEmpty() const { return tree_.IsEmpty(); }
  size_t RangeCount() const { return tree_.Size(); }
  // Whether the value lies in one of the ranges.
  bool Contains(Int value) const;
  // Whether [start, end) lies whole inside one range; an empty range is contained.
  bool ContainsRange(Int start, Int end) const;

  // Adds [start, end), merging what it overlaps or touches; nothing when start >= end.
  void Insert(Int start, Int end);
  void SetRemovalCallback(RemovalCallback callback, void* owner) {
    callback_ = callback;
    owner_ = owner;
  }

  // The ranges in order: First, then Next until null.
  const Node* First() const { return tree_.First(); }
  static const Node* Next(const Node* node) { return Tree::Next(const_cast<Node*>(node)); }

 private:
  struct Order {
    int operator()(Int key, const Node& node) const {
      return key < node.start ? -1 : (key > node.start ? 1 : 0);
    }
  };
  using Tree = OrderedTree<Node, Order>;

  void CopyFrom(const IntervalSet& other);
  void Removed(Node* node);

  // Blocks of 1 KiB: a set rarely holds more than a few ranges.
  static constexpr size_t kArenaBlockSize = 1024;
  static constexpr size_t kArenaLargeThreshold = 256;

  Arena arena_;
  Tree tree_;  // after the arena, so that it goes first
  RemovalCallback callback_ = nullptr;
  void* owner_ = nullptr;
};

// Byte ranges of a file: what the document asks a data source for before it reads a region.
class ByteRangeSet final : public IntervalSet<int64_t> {
 public:
  using IntervalSet::IntervalSet;
};

// Page numbers.
class RangeSet final : public IntervalSet<int32_t> {
 public:
  using IntervalSet::IntervalSet;
};

// a with every range of b inserted.
template <class Set>
Set Union(const Set& a, const Set& b) {
  Set out(a);
  for (auto* node = b.First(); node != nullptr; node = Set::Next(node)) {
    out.Insert(node->start, node->end);
  }
  return out;
}

// The parts of a's ranges that no range of b covers.
template <class Set>
Set Difference(const Set& a, const Set& b) {
  Set out(a.Context());
  auto* cut = b.First();
  // Everything below the cursor has been dealt with by b's ranges passed so far.
  bool have_cursor = false;
  decltype(cut->start) cursor{};
  for (auto* range = a.First(); range != nullptr;) {
    const auto start = have_cursor && cursor > range->start ? cursor : range->start;
    if (cut == nullptr || cut->start > range->end) {
      out.Insert(start, range->end);
      range = Set::Next(range);
      continue;
    }
    out.Insert(start, cut->start < range->end ? cut->start : range->end);
    cursor = cut->end;
    have_cursor = true;
    if (cursor < range->end) {
      cut = Set::Next(cut);
    } else {
      range = Set::Next(range);
    }
  }
  return out;
}

extern template class IntervalSet<int32_t>;
extern template class IntervalSet<int64_t>;

}  // namespace scryva
