#pragma once
// A block provider over bytes in memory, for tests of what reads providers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/io/block_provider.h"
#include "runtime/error_record.h"

namespace scryva::testing {

// Hands out its bytes in blocks of chosen sizes (cycling through `block_sizes`, restarting at
// the first size after a rewind), so that tests can put block boundaries where they matter.
// A fetch can be made to fail once with a given error.
class MemoryProvider final : public BlockProvider {
 public:
  MemoryProvider(EngineContext& ctx, std::vector<uint8_t> bytes,
                 std::vector<size_t> block_sizes = {4096});

  BlockHandle NextBlock() override;
  void Rewind() override;
  bool IsAtEnd() const override { return position_ >= bytes_.size(); }
  size_t MemorySize() const override { return sizeof(*this); }

  // The `fetch`-th NextBlock from now (0: the next one) raises `error` instead, once.
  void FailFetch(int fetch, ErrorRecord error);
  int Rewinds() const { return rewinds_; }

 private:
  EngineContext& ctx_;
  std::vector<uint8_t> bytes_;
  std::vector<size_t> block_sizes_;
  size_t position_ = 0;
  size_t next_size_ = 0;
  int rewinds_ = 0;
  int fetches_until_failure_ = -1;
  ErrorRecord failure_;
};

ProviderHandle MakeMemoryProvider(EngineContext& ctx, std::vector<uint8_t> bytes,
                                  std::vector<size_t> block_sizes = {4096});

}  // namespace scryva::testing
