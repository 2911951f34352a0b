#include "pdf/io/data_source_stream.h"

#include <utility>

namespace scryva {

DataSourceStream::DataSourceStream(DataSourceHandle source, uint64_t start)
    : InputStream(*source.Context(), start), source_(std::move(source)), next_fetch_(start) {}

BlockHandle DataSourceStream::FetchBlock() {
  BlockHandle block = source_->GetBlock(next_fetch_);
  next_fetch_ += block->Length();
  return block;
}

}  // namespace scryva
