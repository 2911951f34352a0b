#pragma once
// What the decode-filter fuzz targets share: an engine context, a provider over the input,
// and the check that a chain drains without crashing and rewinds exactly.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "pdf/io/block_provider.h"
#include "pdf/io/view_provider.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/memory_limits.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"

namespace scryva::fuzz {

// Output read from one chain at most; enough to pass every block boundary many times.
inline constexpr size_t kMaxOutput = 8u << 20;

// Reads up to kMaxOutput bytes; returns whether it ended with an error.
inline bool Drain(BlockProvider& provider, std::vector<uint8_t>& out) {
  EngineContext& ctx = FuzzContext();
  auto error = TryRun(ctx, [&] {
    while (out.size() < kMaxOutput) {
      BlockHandle block = provider.NextBlock();
      if (block->IsEmpty()) break;
      out.insert(out.end(), block->Data(), block->Data() + block->Length());
    }
  });
  return error.has_value();
}

// Builds a chain with `build` (ProviderHandle&) over the input in blocks of `block` bytes,
// drains it, rewinds, and drains it again: the bytes must be the same, and the engine's
// memory must be back where it was once the chain is gone.
template <class Build>
void CheckChain(const uint8_t* data, size_t size, size_t block, Build&& build) {
  EngineContext& ctx = FuzzContext();
  const uint64_t before = ctx.Accountant().BytesInUse();
  {
    ProviderHandle provider(ctx, NewAccounted<ViewProvider>(ctx, ctx, data, size, block));
    if (TryRun(ctx, [&] { build(provider); })) {
      provider.Release();
    } else {
      std::vector<uint8_t> first;
      std::vector<uint8_t> second;
      const bool first_failed = Drain(*provider, first);
      bool rewound = !TryRun(ctx, [&] { provider->Rewind(); });
      if (rewound) {
        const bool second_failed = Drain(*provider, second);
        if (second.size() > first.size()) second.resize(first.size());
        if (first_failed == second_failed && first != second) std::abort();
        if (!first_failed && !second_failed && first.size() != second.size()) std::abort();
      }
    }
  }
  if (ctx.Accountant().BytesInUse() != before) std::abort();
}

// The input without its first `n` bytes, which the targets use to choose parameters.
struct Rest {
  const uint8_t* data;
  size_t size;
};
inline Rest Skip(const uint8_t* data, size_t size, size_t n) {
  return n <= size ? Rest{data + n, size - n} : Rest{data + size, 0};
}

}  // namespace scryva::fuzz
