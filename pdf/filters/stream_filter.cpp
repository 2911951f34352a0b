#include "pdf/filters/stream_filter.h"

#include <utility>

#include "pdf/filters/filter_block.h"
#include "pdf/io/memory_block.h"

namespace scryva {

StreamFilter::StreamFilter(EngineContext& ctx, ProviderHandle upstream)
    : ctx_(ctx), upstream_(std::move(upstream)) {}

BlockHandle StreamFilter::NextBlock() {
  if (at_end_ && StopAtEnd()) return MakeEmptyBlock(ctx_);
  FilterBlock* block = NewAccounted<FilterBlock>(ctx_);
  BlockHandle handle(ctx_, block);
  uint8_t* bytes = block->Bytes();
  size_t length;
  for (;;) {
    if (pending_ < 0) {
      length = Decode(bytes, kFilterBlockSize);
    } else {
      // The pending byte stays recorded until Decode returns, so an error in Decode loses
      // nothing.
      bytes[0] = static_cast<uint8_t>(pending_);
      length = 1 + Decode(bytes + 1, kFilterBlockSize - 1);
      pending_ = -1;
    }
    if (at_end_) break;
    if (length == 0) continue;
    pending_ = bytes[--length];
    if (length > 0) break;
  }
  block->SetLength(length);
  return handle;
}

void StreamFilter::Rewind() {
  input_.Release();
  cursor_ = input_end_ = nullptr;
  at_end_ = false;
  pending_ = -1;
  upstream_->Rewind();
}

size_t StreamFilter::MemorySize() const {
  size_t size = OwnMemorySize();
  if (upstream_) size += upstream_->MemorySize();
  if (input_) size += input_->MemorySize();
  return size;
}

namespace {

class FilterCheckpoint final : public ProviderCheckpoint {
 public:
  size_t MemorySize() const override {
    return sizeof(*this) + upstream->MemorySize() + decoder->MemorySize() +
           (unread ? unread->MemorySize() : 0);
  }

  CheckpointHandle upstream;
  CheckpointHandle decoder;
  // The bytes of the input block that the decoder had not consumed yet.
  BlockHandle unread;
  int32_t pending = -1;
  bool at_end = false;
};

}  // namespace

CheckpointHandle StreamFilter::SaveCheckpoint() {
  CheckpointHandle upstream = upstream_->SaveCheckpoint();
  if (!upstream) return {};
  CheckpointHandle decoder = SaveDecoderState();
  if (!decoder) return {};
  CountedHandle<FilterCheckpoint> checkpoint = MakeCounted<FilterCheckpoint>(ctx_);
  checkpoint->upstream = std::move(upstream);
  checkpoint->decoder = std::move(decoder);
  if (InputLeft()) {
    checkpoint->unread =
        MakeMemoryBlockCopy(ctx_, cursor_, static_cast<size_t>(input_end_ - cursor_));
  }
  checkpoint->pending = pending_;
  checkpoint->at_end = at_end_;
  return checkpoint;
}

void StreamFilter::RestoreCheckpoint(ProviderCheckpoint& saved) {
  auto& checkpoint = static_cast<FilterCheckpoint&>(saved);
  input_.Release();
  cursor_ = input_end_ = nullptr;
  upstream_->RestoreCheckpoint(*checkpoint.upstream);
  RestoreDecoderState(*checkpoint.decoder);
  if (checkpoint.unread) {
    // Shared with the checkpoint: the decoder only reads its input.
    input_ = checkpoint.unread;
    cursor_ = input_->Data();
    input_end_ = cursor_ + input_->Length();
  }
  pending_ = checkpoint.pending;
  at_end_ = checkpoint.at_end;
}

void StreamFilter::Refill() {
  if (!FetchInput()) at_end_ = true;
}

bool StreamFilter::FetchInput() {
  cursor_ = input_end_ = nullptr;
  input_.Release();
  input_ = upstream_->NextBlock();
  if (input_->IsEmpty()) return false;
  cursor_ = input_->Data();
  input_end_ = cursor_ + input_->Length();
  return true;
}

}  // namespace scryva
