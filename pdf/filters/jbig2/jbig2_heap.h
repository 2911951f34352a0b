#pragma once
// The decoder heap: every allocation of one JBIG2 decode comes from its block pool, so that
// whatever is still held when the decode ends (or fails) is freed with the heap.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "pdf/filters/jbig2/mq_decoder.h"
#include "runtime/block_pool.h"

namespace scryva {

class EngineContext;

struct Jbig2Limits {
  // The ceiling of the bitmap limit, whatever the engine's memory.
  static constexpr uint64_t kBitmapBytesCeiling = uint64_t{256} << 20;

  // The largest bitmap (page, region, symbol, pattern) in bytes. Sizes are computed in 64
  // bits; a bitmap beyond this is refused before anything is allocated for it.
  uint64_t max_bitmap_bytes = kBitmapBytesCeiling;

  // The limits for an engine: a bitmap is decoded to be composed onto the page (or into a
  // region that is), so it is held beside a page of its size or more; a bitmap above half
  // the engine's hard memory limit cannot be held with it and would only fail later, after
  // the cache had been purged for it. Without a hard limit the ceiling applies.
  static Jbig2Limits ForEngine(EngineContext& ctx);
};

// What the decoders of one decode count as they go, for the tests and tools that check their
// bounds: the most bytes any arithmetic or MMR decoder read past the end of its data.
struct Jbig2DecodeCounters {
  size_t most_bytes_past_end = 0;
  void NotePastEnd(size_t bytes) {
    if (bytes > most_bytes_past_end) most_bytes_past_end = bytes;
  }
};

class Jbig2Heap {
 public:
  Jbig2Heap(EngineContext& ctx, const Jbig2Limits& limits) : ctx_(ctx), pool_(ctx), limits_(limits) {}
  Jbig2Heap(const Jbig2Heap&) = delete;
  Jbig2Heap& operator=(const Jbig2Heap&) = delete;

  EngineContext& Context() const { return ctx_; }
  const Jbig2Limits& Limits() const { return limits_; }
  Jbig2DecodeCounters& Counters() { return counters_; }
  // What the region decoders of this decode may still decode from made-up bytes.
  Jbig2MadeUpAllowance& MadeUpAllowance() { return made_up_; }

  // n bytes (runtime code 0 when memory is short).
  void* Allocate(size_t n) { return pool_.Allocate(n); }
  void Free(void* block) { pool_.Free(block); }
  // count x size bytes, refused with kJbig2TooLarge when the product overflows.
  void* AllocateArray(uint64_t count, uint64_t size);
  // The same for arrays whose length comes from the data (symbol lists, context stores):
  // refused with kJbig2TooLarge when the bytes pass the bitmap limit.
  void* AllocateWithinLimit(uint64_t count, uint64_t size);

  template <class T, class... Args>
  T* New(Args&&... args) {
    void* block = Allocate(sizeof(T));
    // Should the constructor throw, the block stays in the pool and goes with the heap.
    return ::new (block) T(std::forward<Args>(args)...);
  }
  template <class T>
  void Delete(T* object) {
    if (object == nullptr) return;
    object->~T();
    Free(object);
  }

  size_t BlockCount() const { return pool_.BlockCount(); }

 private:
  EngineContext& ctx_;
  BlockPool pool_;
  Jbig2Limits limits_;
  Jbig2DecodeCounters counters_;
  Jbig2MadeUpAllowance made_up_;
};

// Frees one block of the heap when it goes: the scratch arrays of one decoding step.
class Jbig2HeapBlock {
 public:
  Jbig2HeapBlock(Jbig2Heap& heap, void* block) : heap_(heap), block_(block) {}
  Jbig2HeapBlock(const Jbig2HeapBlock&) = delete;
  Jbig2HeapBlock& operator=(const Jbig2HeapBlock&) = delete;
  ~Jbig2HeapBlock() { heap_.Free(block_); }

 private:
  Jbig2Heap& heap_;
  void* block_;
};

}  // namespace scryva
