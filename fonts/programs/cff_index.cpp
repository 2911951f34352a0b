#include "fonts/programs/cff_index.h"

#include "pdf/io/data_source_stream.h"
#include "runtime/engine_error.h"

namespace scryva {

void CffIndex::Read(DataSourceStream& stream, uint64_t position, uint64_t data_length) {
  EngineContext& ctx = stream.Context();
  stream.Seek(position);
  count_ = stream.ReadUInt16BE();
  if (count_ == 0) {
    offsets_.Resize(0);
    data_base_ = end_ = position + 2;
    return;
  }
  const uint32_t off_size = stream.ReadByte();
  if (off_size < 1 || off_size > 4) ThrowRuntimeError(ctx, kMalformed);
  data_base_ = position + 3 + uint64_t{count_ + 1} * off_size;
  if (data_base_ > data_length) ThrowRuntimeError(ctx, kMalformed);
  const uint64_t room = data_length - data_base_;
  offsets_.Resize(count_ + 1);
  uint32_t previous = 1;
  for (uint32_t i = 0; i <= count_; ++i) {
    uint32_t offset = 0;
    const uint8_t* bytes = stream.ReadExact(off_size);
    for (uint32_t k = 0; k < off_size; ++k) offset = offset << 8 | bytes[k];
    stream.Advance(off_size);
    // Offsets start at 1 (the byte before the data), never decrease and stay in the data.
    if (offset < previous || offset - 1 > room) ThrowRuntimeError(ctx, kMalformed);
    offsets_[i] = static_cast<int32_t>(offset - 1);
    previous = offset;
  }
  end_ = data_base_ + static_cast<uint32_t>(offsets_[count_]);
}

CharstringLocation CffIndex::Entry(EngineContext& ctx, int64_t i) const {
  if (i < 0 || i >= count_) ThrowRuntimeError(ctx, kMalformed);
  const uint32_t begin = static_cast<uint32_t>(offsets_[static_cast<size_t>(i)]);
  const uint32_t end = static_cast<uint32_t>(offsets_[static_cast<size_t>(i) + 1]);
  return {data_base_ + begin, end - begin};
}

}  // namespace scryva
