#pragma once
// Bytes kept in memory by their owner, read as a provider.

#include <cstddef>
#include <cstdint>

#include "pdf/io/block_provider.h"

namespace scryva {

// Hands out views of `size` bytes at `data` in blocks of at most `block_size` bytes. The
// owner keeps the bytes alive and unchanged for as long as the provider or any of its blocks
// lives: nothing is copied. What reads a decoder's input from a buffer (the developer tool,
// fuzzing, benchmarks) starts its chain here.
class ViewProvider final : public BlockProvider {
 public:
  static constexpr size_t kDefaultBlockSize = 4096;

  ViewProvider(EngineContext& ctx, const uint8_t* data, size_t size,
               size_t block_size = kDefaultBlockSize)
      : ctx_(ctx), data_(data), size_(size), block_size_(block_size == 0 ? 1 : block_size) {}

  BlockHandle NextBlock() override;
  void Rewind() override { position_ = 0; }
  bool IsAtEnd() const override { return position_ >= size_; }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  EngineContext& ctx_;
  const uint8_t* data_;
  size_t size_;
  size_t block_size_;
  size_t position_ = 0;
};

}  // namespace scryva
