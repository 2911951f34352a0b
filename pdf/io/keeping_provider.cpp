#include "pdf/io/keeping_provider.h"

#include <cstring>

namespace scryva {

BlockHandle KeepingProvider::NextBlock() {
  // A failure leaves the copy with a gap: it is not kept.
  struct StopOnError {
    KeepingProvider& provider;
    bool armed = true;
    ~StopOnError() {
      if (armed) provider.StopKeeping();
    }
  } guard{*this};
  BlockHandle block = inner_->NextBlock();
  if (keeping_) Keep(*block);
  guard.armed = false;
  return block;
}

void KeepingProvider::Rewind() {
  inner_->Rewind();
  length_ = 0;
  ended_ = false;
}

CheckpointHandle KeepingProvider::SaveCheckpoint() {
  if (keeping_) return {};
  return inner_->SaveCheckpoint();
}

void KeepingProvider::RestoreCheckpoint(ProviderCheckpoint& checkpoint) {
  inner_->RestoreCheckpoint(checkpoint);
  ended_ = false;
}

void KeepingProvider::Keep(const DataBlock& block) {
  const size_t n = block.Length();
  if (n == 0) {
    ended_ = true;
    return;
  }
  if (n > limit_ - length_) {
    StopKeeping();
    return;
  }
  if (length_ + n > kept_.Size()) {
    // Grow by half again, within the limit, so that appending stays linear.
    size_t grown = kept_.Size() + kept_.Size() / 2;
    if (grown < length_ + n) grown = length_ + n;
    if (grown < 4096) grown = 4096;
    if (grown > limit_) grown = limit_;
    kept_.ResizeKeep(grown);
  }
  std::memcpy(kept_.Data() + length_, block.Data(), n);
  length_ += n;
}

bool KeepingProvider::KeepRest() {
  while (keeping_ && !ended_) NextBlock();
  return keeping_;
}

void KeepingProvider::StopKeeping() {
  keeping_ = false;
  kept_.Resize(0);
  length_ = 0;
}

size_t KeepingProvider::TakeKept(ByteBuffer& out) {
  out.Swap(kept_);
  kept_.Resize(0);
  const size_t length = length_;
  length_ = 0;
  keeping_ = false;
  return length;
}

}  // namespace scryva
