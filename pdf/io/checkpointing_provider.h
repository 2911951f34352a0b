#pragma once
// A provider that leaves checkpoints behind at intervals of its output.

#include <cstddef>
#include <cstdint>

#include "pdf/io/block_provider.h"
#include "runtime/cache_map.h"

namespace scryva {

// Checkpoints of one provider's output by interval number: the one of interval k lies
// at or after k x interval and before (k + 1) x interval. A cache like any other, so
// memory purging may drop any of them.
using CheckpointCache = CacheMap<int64_t, ProviderCheckpoint>;

// Hands on the blocks of `inner` and counts the bytes. After the first block that ends in
// an interval that has no checkpoint in `cache`, it saves one of `inner` there (when
// `inner` can), so that a reader can later start near any place without decoding from the
// first byte. Saving runs out of memory quietly: a checkpoint only saves work.
class CheckpointingProvider final : public BlockProvider {
 public:
  CheckpointingProvider(ProviderHandle inner, CheckpointCache& cache, uint64_t interval);

  BlockHandle NextBlock() override;
  void Rewind() override;
  bool IsAtEnd() const override { return inner_->IsAtEnd(); }
  size_t MemorySize() const override { return sizeof(*this) + inner_->MemorySize(); }
  CheckpointHandle SaveCheckpoint() override;
  void RestoreCheckpoint(ProviderCheckpoint& checkpoint) override;

  // The bytes handed out since the start of the data.
  uint64_t Position() const { return position_; }
  // All bytes handed out, over every rewind and restore: the decoding work done.
  uint64_t BytesHandedOut() const { return handed_out_; }
  // The checkpoint nearest before `position` in the cache (made the most recent), or an
  // empty handle.
  CheckpointHandle FindBefore(uint64_t position);

 private:
  ProviderHandle inner_;
  CheckpointCache& cache_;
  uint64_t interval_;
  uint64_t position_ = 0;
  uint64_t handed_out_ = 0;
  // The interval of the last checkpoint looked for: each is looked for once per pass.
  int64_t last_interval_ = -1;
};

}  // namespace scryva
