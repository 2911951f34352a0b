#pragma once
// Which of several overlapping lists of object numbers answers for a number: the first one
// that claimed it.

#include <cstddef>
#include <cstdint>

#include "runtime/ordered_tree.h"

namespace scryva {

class EngineContext;

// Ranges of object numbers claimed by owners, in order of precedence: a claim takes only
// the numbers no earlier claim took. The cross-reference lookups use it to know, for a
// number, the one section (of a chain of thousands) or the one subsection (of a table
// written in any order) that answers for it, without asking each in turn.
//
// A claim costs O(log n) amortised however the ranges overlap: besides the pieces that
// name an owner, the index keeps the union of everything claimed, whose intervals a claim
// merges as it passes over them, so that no interval is walked twice. A lookup is one
// descent of the pieces' tree. Memory: at most two pieces and one union interval per claim,
// fewer where claims of one owner meet; they come from slabs of nodes that the index keeps
// until it is cleared (see NodeSlabs).
class NumberRangeIndex {
 public:
  explicit NumberRangeIndex(EngineContext& ctx);
  NumberRangeIndex(const NumberRangeIndex&) = delete;
  NumberRangeIndex& operator=(const NumberRangeIndex&) = delete;
  ~NumberRangeIndex();

  // Gives `owner` the numbers of [first, end) that no earlier claim took; an empty range
  // takes nothing. Runtime code 0 when memory runs out; the index is then of no use until
  // cleared.
  void Claim(int64_t first, int64_t end, uint32_t owner);
  void Clear();
  // The owner of `number`: false when no claim took it.
  bool Find(int64_t number, uint32_t* owner) const;

  size_t PieceCount() const { return pieces_.Size(); }
  // Blocks taken from the heap so far (a measure of the work done, for tests).
  uint64_t SlabAllocations() const { return slabs_.Allocations(); }
  size_t MemorySize() const;
  // Calls fn(first, end, owner) for every piece in ascending order.
  template <class Fn>
  void ForEachPiece(Fn&& fn) const {
    for (Piece* piece = pieces_.First(); piece != nullptr; piece = pieces_.Next(piece)) {
      fn(piece->first, piece->end, piece->owner);
    }
  }

 private:
  struct Interval : OrderedTreeNode {
    int64_t first = 0;
    int64_t end = 0;
  };
  struct Piece : Interval {
    uint32_t owner = 0;
  };
  struct ByFirst {
    int operator()(int64_t key, const Interval& node) const {
      return key < node.first ? -1 : (key > node.first ? 1 : 0);
    }
  };
  // Where pieces and intervals live: slabs of nodes, each twice the one before up to
  // kMaxSlabNodes, and a list of the nodes freed. The index of a chain of thousands of
  // sections claims a piece for each: one heap block apiece cost more than the claim's
  // search. Slabs go back to the heap when the index is cleared or destroyed.
  class NodeSlabs {
   public:
    explicit NodeSlabs(EngineContext& ctx) : ctx_(ctx) {}
    NodeSlabs(const NodeSlabs&) = delete;
    NodeSlabs& operator=(const NodeSlabs&) = delete;
    ~NodeSlabs() { Release(); }

    // Room for one node (of either kind); runtime code 0 when memory runs out.
    void* Take();
    void Give(void* node);
    // Returns every slab; no node may be in use.
    void Release();
    size_t Bytes() const { return bytes_; }
    uint64_t Allocations() const { return allocations_; }

   private:
    struct Slab;
    EngineContext& ctx_;
    Slab* slabs_ = nullptr;
    size_t used_ = 0;  // nodes handed out of the newest slab
    void* free_ = nullptr;
    size_t bytes_ = 0;
    uint64_t allocations_ = 0;
  };
  static constexpr size_t kFirstSlabNodes = 4;
  static constexpr size_t kMaxSlabNodes = 128;

  struct FreePiece {
    NodeSlabs* slabs;
    void operator()(Piece* piece) const;
  };
  struct FreeInterval {
    NodeSlabs* slabs;
    void operator()(Interval* interval) const;
  };

  void AddPiece(int64_t first, int64_t end, uint32_t owner);
  void FreeNode(Interval* interval) { FreeInterval{&slabs_}(interval); }

  // Declared before the trees, which give their nodes back to it as they go.
  NodeSlabs slabs_;
  OrderedTree<Piece, ByFirst, FreePiece> pieces_;
  // The union of all claims, as disjoint intervals that do not touch.
  OrderedTree<Interval, ByFirst, FreeInterval> claimed_;
};

}  // namespace scryva
