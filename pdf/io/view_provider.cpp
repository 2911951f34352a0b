#include "pdf/io/view_provider.h"

#include <algorithm>

#include "pdf/io/data_block.h"

namespace scryva {

BlockHandle ViewProvider::NextBlock() {
  const size_t length = position_ < size_ ? std::min(block_size_, size_ - position_) : 0;
  if (length == 0) return MakeEmptyBlock(ctx_);
  BlockHandle block = MakeViewBlock(ctx_, data_ + position_, length);
  position_ += length;
  return block;
}

}  // namespace scryva
