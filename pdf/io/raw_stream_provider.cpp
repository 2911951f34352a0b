#include "pdf/io/raw_stream_provider.h"

#include "runtime/accounted_memory.h"

namespace scryva {

BlockHandle RawStreamProvider::NextBlock() {
  BlockHandle block = source_->GetBlock(position_);
  position_ += block->Length();
  return block;
}

namespace {

class RawCheckpoint final : public ProviderCheckpoint {
 public:
  explicit RawCheckpoint(uint64_t at) : offset(at) {}
  size_t MemorySize() const override { return sizeof(*this); }
  uint64_t offset;
};

}  // namespace

CheckpointHandle RawStreamProvider::SaveCheckpoint() {
  EngineContext& ctx = *source_.Context();
  return MakeCounted<RawCheckpoint>(ctx, position_);
}

void RawStreamProvider::RestoreCheckpoint(ProviderCheckpoint& checkpoint) {
  position_ = static_cast<RawCheckpoint&>(checkpoint).offset;
}

}  // namespace scryva
