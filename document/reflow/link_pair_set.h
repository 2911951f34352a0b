#pragma once
// The link pairs of a line, a block or a figure: each pair once, in the order first added.
// A dense page of links meets thousands of link rectangles per run, so membership is a hash
// lookup, never a scan of the pairs already held.

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/reflow/reflow_scratch.h"
#include "runtime/heap_vector.h"

namespace scryva {

class LinkPairSet {
 public:
  explicit LinkPairSet(EngineContext& ctx) : pairs_(ctx), slots_(ctx) {}

  // Adds the pair unless an equal one is held.
  void InsertUnique(const LinkPair& pair);
  // Adds every pair of `other` that is not held, in its order.
  void InsertAll(const LinkPairSet& other);
  void Clear();

  std::span<const LinkPair> Pairs() const { return {pairs_.Data(), pairs_.Size()}; }
  size_t Size() const { return pairs_.Size(); }

 private:
  void Grow();
  // The slot holding `pair`, or the empty slot where it belongs.
  size_t FindSlot(const LinkPair& pair) const;

  HeapVector<LinkPair> pairs_;
  // Open addressing over a power-of-two table: 0 an empty slot, else a pair's index + 1.
  HeapVector<uint32_t> slots_;
};

}  // namespace scryva
