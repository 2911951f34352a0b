#pragma once
// A range of decoded bytes kept by a caching source, and the blocks that read part of one.

#include <cstddef>
#include <cstdint>

#include "pdf/io/data_block.h"
#include "runtime/counted_handle.h"

namespace scryva {

// The block a provider handed out for [start, start + length). The caching source's map
// holds one reference; blocks reading it hold others and keep it past its eviction.
struct CachedRange final : CountedObject {
  CachedRange(BlockHandle b, uint64_t s) : block(static_cast<BlockHandle&&>(b)), start(s) {}
  uint64_t End() const { return start + block->Length(); }

  BlockHandle block;
  uint64_t start;
};

// The bytes of a cached range from an offset inside it to its end.
class CachedBlock final : public DataBlock {
 public:
  CachedBlock(CountedHandle<CachedRange> range, size_t skip)
      : DataBlock(range->block->Data() + skip, range->block->Length() - skip),
        range_(static_cast<CountedHandle<CachedRange>&&>(range)) {}

  size_t MemorySize() const override { return sizeof(*this) + range_->block->MemorySize(); }

 private:
  CountedHandle<CachedRange> range_;
};

}  // namespace scryva
