#include "tests/support/memory_provider.h"

#include <algorithm>
#include <utility>

#include "runtime/engine_error.h"

namespace scryva::testing {

MemoryProvider::MemoryProvider(EngineContext& ctx, std::vector<uint8_t> bytes,
                               std::vector<size_t> block_sizes)
    : ctx_(ctx), bytes_(std::move(bytes)), block_sizes_(std::move(block_sizes)) {}

BlockHandle MemoryProvider::NextBlock() {
  if (fetches_until_failure_ >= 0 && fetches_until_failure_-- == 0) ThrowError(ctx_, failure_);
  if (position_ >= bytes_.size()) return MakeEmptyBlock(ctx_);
  const size_t size = std::max<size_t>(1, block_sizes_[next_size_]);
  next_size_ = (next_size_ + 1) % block_sizes_.size();
  const size_t length = std::min(size, bytes_.size() - position_);
  BlockHandle block = MakeViewBlock(ctx_, bytes_.data() + position_, length);
  position_ += length;
  return block;
}

void MemoryProvider::Rewind() {
  position_ = 0;
  next_size_ = 0;
  ++rewinds_;
}

void MemoryProvider::FailFetch(int fetch, ErrorRecord error) {
  fetches_until_failure_ = fetch;
  failure_ = error;
}

ProviderHandle MakeMemoryProvider(EngineContext& ctx, std::vector<uint8_t> bytes,
                                  std::vector<size_t> block_sizes) {
  return ProviderHandle(
      ctx, NewAccounted<MemoryProvider>(ctx, ctx, std::move(bytes), std::move(block_sizes)));
}

}  // namespace scryva::testing
