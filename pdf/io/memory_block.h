#pragma once
// A block that owns its bytes.

#include <cstddef>
#include <cstdint>

#include "pdf/io/data_block.h"
#include "runtime/typed_buffer.h"

namespace scryva {

// A fresh buffer of the requested length that the maker fills before handing the block out;
// copies of trimmed ranges and bytes gathered from several blocks are made this way.
class MemoryBlock final : public DataBlock {
 public:
  // Runtime code 0 when the buffer cannot be had. A block of length 0 has no data.
  MemoryBlock(EngineContext& ctx, size_t length);

  uint8_t* MutableData() { return buffer_.Data(); }
  size_t MemorySize() const override { return sizeof(*this) + buffer_.CapacityBytes(); }

 private:
  ByteBuffer buffer_;
};

// A handle on a new MemoryBlock holding a copy of `length` bytes at `data`.
BlockHandle MakeMemoryBlockCopy(EngineContext& ctx, const uint8_t* data, size_t length);

}  // namespace scryva
