#pragma once
// The base of every decode filter.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "pdf/io/block_provider.h"
#include "runtime/accounted_memory.h"

namespace scryva {

class EngineContext;

// A decode filter is a provider that pulls raw blocks from the provider beneath it (a
// stream's raw bytes, a decryptor, another filter) and hands out decoded bytes in
// FilterBlocks of at most kFilterBlockSize bytes. A concrete filter supplies only Decode.
//
// The end is known in time: the block that carries the last decoded bytes is handed out with
// IsAtEnd() already true, and only empty blocks follow it. To make that possible NextBlock
// keeps the last decoded byte of each block back until the decoder has produced the byte
// after it or has seen the end of its data.
//
// Rewind is exact: a rewound filter delivers the same bytes again from the first one. A
// consumer rewinds the chain when a block fetch was interrupted by an error.
class StreamFilter : public BlockProvider {
 public:
  BlockHandle NextBlock() override;
  void Rewind() override;
  bool IsAtEnd() const override { return at_end_; }
  // The provider beneath, the input block held and the filter's own memory.
  size_t MemorySize() const final;
  // A checkpoint holds the upstream's checkpoint, a copy of the input not yet consumed, the
  // held-back byte and the decoder's own state; a filter whose decoder cannot save its
  // state (the default) saves none.
  CheckpointHandle SaveCheckpoint() final;
  void RestoreCheckpoint(ProviderCheckpoint& checkpoint) final;

 protected:
  StreamFilter(EngineContext& ctx, ProviderHandle upstream);

  // Writes up to `capacity` decoded bytes into `buffer` and returns how many. Sets the end
  // flag once the data has ended. May return fewer bytes than asked for, 0 included, when the
  // next run, group or string does not fit: it then waits for a call with more room. Every
  // call with at least 4,095 bytes of room either produces bytes, consumes input or ends.
  virtual size_t Decode(uint8_t* buffer, size_t capacity) = 0;
  // False for a decoder that must still be called after its end flag is set.
  virtual bool StopAtEnd() const { return true; }
  // The filter's own record plus the tables and buffers it owns.
  virtual size_t OwnMemorySize() const = 0;
  // The decoder's state now, or an empty handle when it cannot be saved.
  virtual CheckpointHandle SaveDecoderState() { return {}; }
  // Puts back a state SaveDecoderState made.
  virtual void RestoreDecoderState(ProviderCheckpoint& /*state*/) {}

  // Releases the input block and makes the upstream's next block the input window; sets the
  // end flag when that block is empty.
  void Refill();
  // The same without the end flag: false when the upstream has ended. For decoders that may
  // still hold output when their input runs out.
  bool FetchInput();
  // Drops what is left of the current input block.
  void DiscardInput() { cursor_ = input_end_; }
  bool InputLeft() const { return cursor_ != input_end_; }
  void SetAtEnd() { at_end_ = true; }
  EngineContext& Context() const { return ctx_; }

  // The input window over the current input block: decoders consume the bytes between the
  // cursor and the end. Both are null while no block is held.
  const uint8_t* cursor_ = nullptr;
  const uint8_t* input_end_ = nullptr;

 private:
  EngineContext& ctx_;
  ProviderHandle upstream_;
  BlockHandle input_;
  bool at_end_ = false;
  // A decoded byte held back as look-ahead, or -1.
  int32_t pending_ = -1;
};

// Replaces `provider` by a new filter of type F over it; F's constructor takes the context,
// the upstream handle and then `args`.
template <class F, class... Args>
F* WrapProvider(EngineContext& ctx, ProviderHandle& provider, Args&&... args) {
  F* filter = NewAccounted<F>(ctx, ctx, provider, std::forward<Args>(args)...);
  provider = ProviderHandle(ctx, filter);
  return filter;
}

}  // namespace scryva
