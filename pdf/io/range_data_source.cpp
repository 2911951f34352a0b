#include "pdf/io/range_data_source.h"

#include <algorithm>

#include "pdf/io/sub_block.h"

namespace scryva {

RangeDataSource::RangeDataSource(DataSourceHandle source, uint64_t start, uint64_t end)
    : source_(std::move(source)), start_(start), end_(std::max(start, end)) {}

BlockHandle RangeDataSource::GetBlock(uint64_t offset) {
  EngineContext& ctx = *source_.Context();
  // Compared as a length first, so that start + offset cannot wrap.
  if (offset >= end_ - start_) return BlockHandle(ctx, NewAccounted<SubBlock>(ctx));
  const uint64_t position = start_ + offset;
  BlockHandle block = source_->GetBlock(position);
  const size_t length =
      static_cast<size_t>(std::min<uint64_t>(block->Length(), end_ - position));
  const uint8_t* data = block->Data();
  return BlockHandle(ctx, NewAccounted<SubBlock>(ctx, std::move(block), data, length));
}

}  // namespace scryva
