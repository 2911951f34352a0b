#include "pdf/io/memory_block.h"

#include <cstring>

namespace scryva {

MemoryBlock::MemoryBlock(EngineContext& ctx, size_t length)
    : DataBlock(nullptr, 0), buffer_(ctx, length) {
  SetWindow(buffer_.Data(), buffer_.Size());
}

BlockHandle MakeMemoryBlockCopy(EngineContext& ctx, const uint8_t* data, size_t length) {
  MemoryBlock* block = NewAccounted<MemoryBlock>(ctx, ctx, length);
  BlockHandle handle(ctx, block);
  if (length != 0) std::memcpy(block->MutableData(), data, length);
  return handle;
}

}  // namespace scryva
