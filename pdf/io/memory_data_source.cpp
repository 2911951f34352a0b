#include "pdf/io/memory_data_source.h"

namespace scryva {

BlockHandle MemoryDataSource::GetBlock(uint64_t offset) {
  if (offset >= length_) return MakeEmptyBlock(ctx_);
  const size_t at = static_cast<size_t>(offset);
  const size_t left = length_ - at;
  return MakeViewBlock(ctx_, data_ + at, left < kMaxBlockLength ? left : kMaxBlockLength);
}

}  // namespace scryva
