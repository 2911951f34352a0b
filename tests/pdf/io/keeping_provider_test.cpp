// A provider that keeps a copy of what it hands on while that stays short.

#include "pdf/io/keeping_provider.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/engine_error.h"
#include "runtime/error_record.h"
#include "tests/support/engine_scope.h"
#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

std::vector<uint8_t> Numbered(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

std::vector<uint8_t> Taken(KeepingProvider& provider, EngineContext& ctx) {
  ByteBuffer buffer(ctx);
  const size_t length = provider.TakeKept(buffer);
  return std::vector<uint8_t>(buffer.Data(), buffer.Data() + length);
}

// The blocks are handed on unchanged whether or not they are kept; what is kept is the
// whole data exactly when it stays within the limit, also after a part was read and
// rewound.
TEST(KeepingProviderTest, KeepsTheWholeDataOnlyWithinTheLimit) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> bytes = Numbered(10'000);
  const struct {
    size_t limit;
    bool kept;
  } cases[] = {{10'000, true}, {9'999, false}, {100, false}, {1 << 20, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_NO_ENGINE_ERROR(ctx, {
      CountedHandle<KeepingProvider> provider = MakeCounted<KeepingProvider>(
          ctx, ctx,
          ProviderHandle(ctx, NewAccounted<testing::MemoryProvider>(
                                  ctx, ctx, bytes, std::vector<size_t>{1000, 3000, 7})),
          c.limit);
      provider->NextBlock();
      provider->Rewind();
      EXPECT_TRUE(testing::ReadAllBlocks(*provider, 5000) == bytes);
      EXPECT_EQ(provider->KeepRest(), c.kept);
      EXPECT_TRUE(Taken(*provider, ctx) == (c.kept ? bytes : std::vector<uint8_t>{}));
    });
  }
}

// The first blocks are read by someone else; the rest are kept by KeepRest. A failed fetch
// leaves a gap, so nothing is kept after it, and the data still reads once rewound.
TEST(KeepingProviderTest, KeepRestTakesTheRemainingBlocksAndAFailureKeepsNothing) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> bytes = Numbered(10'000);
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    testing::RunInEngine(ctx, [&] {
      auto* memory = NewAccounted<testing::MemoryProvider>(ctx, ctx, bytes,
                                                           std::vector<size_t>{1000});
      CountedHandle<KeepingProvider> provider =
          MakeCounted<KeepingProvider>(ctx, ctx, ProviderHandle(ctx, memory), 1 << 20);
      provider->NextBlock();
      provider->NextBlock();
      if (fail) {
        memory->FailFetch(0, RuntimeError(kMalformed));
        EXPECT_RUNTIME_ERROR(ctx, provider->NextBlock(), kMalformed);
        EXPECT_FALSE(provider->KeepRest());
        EXPECT_TRUE(Taken(*provider, ctx).empty());
        provider->Rewind();
        EXPECT_TRUE(testing::ReadAllBlocks(*provider, 5000) == bytes);
      } else {
        EXPECT_TRUE(provider->KeepRest());
        EXPECT_TRUE(Taken(*provider, ctx) == bytes);
      }
    });
  }
}

}  // namespace
}  // namespace scryva
