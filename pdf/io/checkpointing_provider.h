#pragma once
// A provider that leaves checkpoints behind at intervals of its output.

#include <cstddef>
#include <cstdint>

#include "pdf/io/block_provider.h"
#include "runtime/cache_map.h"

namespace scryva {

// Checkpoints of one provider's output, two an interval: under key 2k the first one made in
// interval k (at or after k x interval, before (k + 1) x interval), under 2k + 1 the last
// place in it that a reader left. A cache like any other, so memory purging may drop any
// of them.
using CheckpointCache = CacheMap<int64_t, ProviderCheckpoint>;

// Hands on the blocks of `inner` and counts the bytes. After the first block that ends in
// an interval that has no checkpoint in `cache`, it saves one of `inner` there (when
// `inner` can), so that a reader can later start near any place without decoding from the
// first byte. Saving runs out of memory quietly: a checkpoint only saves work.
//
// A reader that jumps back and forth between two parts of the data (pages and the
// resources they share, stored apart) leaves a checkpoint where it leaves off
// (KeepCheckpointHere), so that each jump costs a copy of the decoder's state, not the
// decoding of up to an interval.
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
  // Saves a checkpoint at the current place, in place of the last one left in its
  // interval: a reader about to leave for another part of the data can come back here
  // without decoding anything again.
  void KeepCheckpointHere();

 private:
  // Saves a checkpoint of `inner` at the current place under `key`.
  void SaveInto(int64_t key);

  ProviderHandle inner_;
  CheckpointCache& cache_;
  uint64_t interval_;
  uint64_t position_ = 0;
  uint64_t handed_out_ = 0;
  // The interval of the last checkpoint looked for: each is looked for once per pass.
  int64_t last_interval_ = -1;
};

}  // namespace scryva
