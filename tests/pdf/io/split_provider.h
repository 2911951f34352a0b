#pragma once
// A provider over bytes in memory that hands them out in blocks of chosen sizes, for tests of
// what reads providers and input streams.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/io/block_provider.h"
#include "pdf/io/data_source.h"
#include "pdf/io/memory_block.h"
#include "runtime/engine_error.h"

namespace scryva::testing {

// Blocks follow `sizes` cyclically from the first size after every rewind (a second list
// may take over after the first rewind, so that block boundaries move). Each block is a
// fresh copy, so a reader that keeps a pointer past its block's release reads freed memory
// under the address sanitizer. A fetch can be made to fail once.
class SplitProvider final : public BlockProvider {
 public:
  SplitProvider(EngineContext& ctx, std::vector<uint8_t> bytes, std::vector<size_t> sizes)
      : ctx_(ctx), bytes_(std::move(bytes)), sizes_(std::move(sizes)) {}

  BlockHandle NextBlock() override {
    ++fetches;
    if (fail_at_fetch_ >= 0 && fetches == fail_at_fetch_) {
      fail_at_fetch_ = -1;
      ThrowError(ctx_, failure_);
    }
    if (position_ >= bytes_.size()) {
      ended_ = true;
      return MakeEmptyBlock(ctx_);
    }
    const std::vector<size_t>& sizes = rewinds > 0 && !sizes_after_rewind_.empty()
                                           ? sizes_after_rewind_
                                           : sizes_;
    size_t size = sizes[next_size_++ % sizes.size()];
    if (size > bytes_.size() - position_) size = bytes_.size() - position_;
    BlockHandle block = MakeMemoryBlockCopy(ctx_, bytes_.data() + position_, size);
    position_ += size;
    return block;
  }
  void Rewind() override {
    ++rewinds;
    ended_ = false;
    position_ = 0;
    next_size_ = 0;
  }
  // With a lazy end the provider knows of its end only once it has handed out an empty
  // block, as a decoder does that cannot tell its last byte in advance.
  bool IsAtEnd() const override { return lazy_end ? ended_ : position_ >= bytes_.size(); }
  size_t MemorySize() const override { return sizeof(*this); }

  bool lazy_end = false;

  // The fetch numbered `fetch` (counting every fetch so far from 1) raises `error`.
  void FailAtFetch(int fetch, ErrorRecord error) {
    fail_at_fetch_ = fetch;
    failure_ = error;
  }
  void SetSizesAfterRewind(std::vector<size_t> sizes) { sizes_after_rewind_ = std::move(sizes); }

  int fetches = 0;
  int rewinds = 0;

 private:
  EngineContext& ctx_;
  std::vector<uint8_t> bytes_;
  std::vector<size_t> sizes_;
  std::vector<size_t> sizes_after_rewind_;
  size_t position_ = 0;
  size_t next_size_ = 0;
  bool ended_ = false;
  int fail_at_fetch_ = -1;
  ErrorRecord failure_;
};

inline std::vector<uint8_t> Bytes(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A data source over bytes in memory whose blocks are at most `block` bytes long and which
// counts the blocks asked for.
class SmallBlockSource final : public DataSource {
 public:
  SmallBlockSource(EngineContext& ctx, std::vector<uint8_t> bytes, size_t block)
      : ctx_(ctx), bytes_(std::move(bytes)), block_(block) {}

  BlockHandle GetBlock(uint64_t offset) override {
    ++requests;
    if (requests == fail_at_request) ThrowRuntimeError(ctx_, kOutOfRange);
    if (offset >= bytes_.size()) return MakeEmptyBlock(ctx_);
    const size_t at = static_cast<size_t>(offset);
    // Blocks end at multiples of the block size, like the pages of a file.
    const size_t end = std::min(bytes_.size(), (at / block_ + 1) * block_);
    return MakeMemoryBlockCopy(ctx_, bytes_.data() + at, end - at);
  }
  uint64_t Length() override { return bytes_.size(); }
  size_t MemorySize() const override { return sizeof(*this); }

  int requests = 0;
  // The request with this number (counting from 1) raises runtime code 1.
  int fail_at_request = -1;

 private:
  EngineContext& ctx_;
  std::vector<uint8_t> bytes_;
  size_t block_;
};

}  // namespace scryva::testing
