#include "pdf/io/raw_stream_provider.h"

namespace scryva {

BlockHandle RawStreamProvider::NextBlock() {
  BlockHandle block = source_->GetBlock(position_);
  position_ += block->Length();
  return block;
}

}  // namespace scryva
