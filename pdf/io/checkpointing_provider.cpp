#include "pdf/io/checkpointing_provider.h"

#include <utility>

#include "runtime/try_frame.h"

namespace scryva {

CheckpointingProvider::CheckpointingProvider(ProviderHandle inner, CheckpointCache& cache,
                                             uint64_t interval)
    : inner_(std::move(inner)), cache_(cache), interval_(interval == 0 ? 1 : interval) {}

BlockHandle CheckpointingProvider::NextBlock() {
  BlockHandle block = inner_->NextBlock();
  if (block->IsEmpty()) return block;
  position_ += block->Length();
  handed_out_ += block->Length();
  const auto interval = static_cast<int64_t>(position_ / interval_);
  if (interval == last_interval_) return block;
  last_interval_ = interval;
  if (cache_.FindEntry(2 * interval) == nullptr) SaveInto(2 * interval);
  return block;
}

void CheckpointingProvider::SaveInto(int64_t key) {
  EngineContext& ctx = cache_.Context();
  const auto error = TryRun(ctx, [&] {
    CheckpointHandle checkpoint = inner_->SaveCheckpoint();
    if (!checkpoint) return;
    checkpoint->position = position_;
    cache_.Insert(key, checkpoint, checkpoint->MemorySize());
  });
  if (error && !error->IsRuntime(kOutOfMemory)) ThrowError(ctx, *error);
}

void CheckpointingProvider::KeepCheckpointHere() {
  if (position_ == 0) return;
  const int64_t key = 2 * static_cast<int64_t>(position_ / interval_) + 1;
  const CheckpointHandle there = cache_.Lookup(key);
  if (there && there->position == position_) return;
  SaveInto(key);
}

void CheckpointingProvider::Rewind() {
  inner_->Rewind();
  position_ = 0;
  last_interval_ = -1;
}

CheckpointHandle CheckpointingProvider::SaveCheckpoint() {
  CheckpointHandle checkpoint = inner_->SaveCheckpoint();
  if (checkpoint) checkpoint->position = position_;
  return checkpoint;
}

void CheckpointingProvider::RestoreCheckpoint(ProviderCheckpoint& checkpoint) {
  inner_->RestoreCheckpoint(checkpoint);
  position_ = checkpoint.position;
  last_interval_ = static_cast<int64_t>(position_ / interval_);
}

CheckpointHandle CheckpointingProvider::FindBefore(uint64_t position) {
  // Interval k's checkpoints may lie past `position` when both are in interval k; those of
  // interval k - 1 cannot. Purged ones are passed over.
  for (auto k = static_cast<int64_t>(position / interval_); k >= 0; --k) {
    CheckpointHandle best;
    for (const int64_t key : {2 * k + 1, 2 * k}) {
      CheckpointHandle checkpoint = cache_.FindAndTouch(key);
      if (checkpoint && checkpoint->position <= position &&
          (!best || checkpoint->position > best->position)) {
        best = std::move(checkpoint);
      }
    }
    if (best) return best;
  }
  return {};
}

}  // namespace scryva
