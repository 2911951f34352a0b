#pragma once
// A stream's raw bytes as a provider.

#include <cstddef>
#include <cstdint>

#include "pdf/io/block_provider.h"
#include "pdf/io/data_source.h"

namespace scryva {

// Hands out the blocks of a source (a stream's range of the file) from its first byte on:
// the bottom of every decode chain.
class RawStreamProvider final : public BlockProvider {
 public:
  explicit RawStreamProvider(DataSourceHandle source) : source_(static_cast<DataSourceHandle&&>(source)) {}

  BlockHandle NextBlock() override;
  void Rewind() override { position_ = 0; }
  bool IsAtEnd() const override { return position_ >= source_->Length(); }
  size_t MemorySize() const override { return sizeof(*this) + source_->MemorySize(); }
  // The offset into the source is all there is to resume from.
  CheckpointHandle SaveCheckpoint() override;
  void RestoreCheckpoint(ProviderCheckpoint& checkpoint) override;

 private:
  DataSourceHandle source_;
  uint64_t position_ = 0;
};

}  // namespace scryva
