#pragma once
// A provider that keeps a copy of the bytes it hands on, while they stay short.

#include <cstddef>
#include <utility>

#include "pdf/io/block_provider.h"
#include "runtime/typed_buffer.h"

namespace scryva {

// Hands on the blocks of `inner` unchanged and appends a copy of each to its own buffer
// while the bytes so far stay within `limit`. A reader can so look at the start of a stream
// and then decide to have all of it in memory without decoding that start again, or not to
// hold it at all. Once the bytes pass the limit, or `inner` fails, the copy is let go and no
// more is kept.
class KeepingProvider final : public BlockProvider {
 public:
  KeepingProvider(EngineContext& ctx, ProviderHandle inner, size_t limit)
      : inner_(std::move(inner)), kept_(ctx), limit_(limit) {}

  BlockHandle NextBlock() override;
  // Starts again from the first byte; a copy being kept starts again too.
  void Rewind() override;
  bool IsAtEnd() const override { return inner_->IsAtEnd(); }
  size_t MemorySize() const override {
    return sizeof(*this) + kept_.CapacityBytes() + inner_->MemorySize();
  }
  // Those of `inner`, once nothing is kept any more (a copy cannot be resumed).
  CheckpointHandle SaveCheckpoint() override;
  void RestoreCheckpoint(ProviderCheckpoint& checkpoint) override;

  // Takes the blocks still to come (the reader of the blocks handed on so far is done) and
  // keeps them: true when the whole stream is now kept, false when it passed the limit.
  bool KeepRest();
  // Keeps nothing from now on, and lets the copy go.
  void StopKeeping();
  // The kept bytes, handed to `out` (the provider keeps nothing after), and their count.
  size_t TakeKept(ByteBuffer& out);

 private:
  void Keep(const DataBlock& block);

  ProviderHandle inner_;
  ByteBuffer kept_;
  size_t length_ = 0;
  size_t limit_;
  bool keeping_ = true;
  bool ended_ = false;
};

}  // namespace scryva
