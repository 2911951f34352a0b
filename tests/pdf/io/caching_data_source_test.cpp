#include "pdf/io/caching_data_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/cache_registry.h"
#include "tests/pdf/io/split_provider.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;
using testing::SplitProvider;

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + i / 256);
  return bytes;
}

class CachingDataSourceTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  // A caching source over a provider of `n` pattern bytes in blocks of `sizes`.
  void Make(size_t n, std::vector<size_t> sizes) {
    bytes = Pattern(n);
    provider = NewAccounted<SplitProvider>(ctx(), ctx(), bytes, std::move(sizes));
    source = MakeCounted<CachingDataSource>(ctx(), ctx(), ProviderHandle(ctx(), provider));
  }
  CachingDataSource& caching() { return static_cast<CachingDataSource&>(*source); }
  // Checks the block at `offset` against the pattern and returns its length.
  size_t Check(uint64_t offset) {
    BlockHandle block = source->GetBlock(offset);
    for (size_t i = 0; i < block->Length(); ++i) {
      if (block->Data()[i] != bytes[offset + i]) {
        ADD_FAILURE() << "byte " << offset + i;
        break;
      }
    }
    return block->Length();
  }

  testing::TestEngine engine;
  std::vector<uint8_t> bytes;
  SplitProvider* provider = nullptr;
  DataSourceHandle source;
};

TEST_F(CachingDataSourceTest, BlocksRunToTheEndOfTheProvidersBlock) {
  RunInEngine(ctx(), [&] {
    Make(10'000, {1000});
    EXPECT_EQ(Check(0), 1000u);
    EXPECT_EQ(Check(1500), 500u);
    EXPECT_EQ(Check(9999), 1u);
    EXPECT_EQ(Check(10'000), 0u);
    EXPECT_EQ(Check(1u << 31), 0u);
  });
}

// A provider reads only forward: an offset before its position rewinds it; an offset in a
// range already cached is answered without reading.
TEST_F(CachingDataSourceTest, RewindsForEarlierOffsetsAndReusesCachedRanges) {
  RunInEngine(ctx(), [&] {
    Make(10'000, {1000});
    EXPECT_EQ(Check(9000), 1000u);
    EXPECT_EQ(provider->rewinds, 0);
    const int fetches = provider->fetches;
    EXPECT_EQ(Check(9500), 500u);
    EXPECT_EQ(provider->fetches, fetches);
    EXPECT_EQ(Check(100), 900u);
    EXPECT_EQ(provider->rewinds, 1);
    EXPECT_EQ(caching().CachedRangeCount(), 2u);
    // Further on from the provider's position: no rewind.
    EXPECT_EQ(Check(3000), 1000u);
    EXPECT_EQ(provider->rewinds, 1);
  });
}

// After a rewind the provider cuts its blocks elsewhere; the new blocks are trimmed against
// the ranges cached before, so that no two ranges overlap and every byte is right.
TEST_F(CachingDataSourceTest, TrimsBlocksThatOverlapCachedRanges) {
  RunInEngine(ctx(), [&] {
    Make(4000, {1000});
    provider->SetSizesAfterRewind({700});
    EXPECT_EQ(Check(1000), 1000u);  // [1000, 2000)
    EXPECT_EQ(Check(2500), 500u);   // [2000, 3000)
    EXPECT_EQ(Check(100), 600u);    // after a rewind: [0, 700) is new
    EXPECT_EQ(provider->rewinds, 1);
    // The block [700, 1400) overlaps [1000, 2000): only [700, 1000) is new.
    EXPECT_EQ(Check(800), 200u);
    // The block [2100, 2800) lies inside [2000, 3000), which answers.
    EXPECT_EQ(Check(2100), 900u);
    // Cached ranges cover [0, 3000) without overlap.
    uint64_t expected_start = 0;
    bool disjoint = true;
    EXPECT_EQ(caching().CachedRangeCount(), 4u);
    // Walk the bytes block by block: every block must be right, and no block overlaps the
    // next one.
    for (uint64_t offset = 0; offset < 3000;) {
      const size_t length = Check(offset);
      ASSERT_GT(length, 0u);
      disjoint = disjoint && offset >= expected_start;
      expected_start = offset + length;
      offset += length;
    }
    EXPECT_TRUE(disjoint);
    EXPECT_EQ(Check(3500), 500u);
  });
}

TEST_F(CachingDataSourceTest, LengthIsMeasuredOnceAndReadingGoesOn) {
  RunInEngine(ctx(), [&] {
    Make(2500, {1000});
    EXPECT_EQ(source->Length(), 2500u);
    const int fetches = provider->fetches;
    EXPECT_EQ(source->Length(), 2500u);
    EXPECT_EQ(provider->fetches, fetches);
    // The provider stands at its end: a read below rewinds it.
    EXPECT_EQ(Check(10), 990u);
    EXPECT_EQ(provider->rewinds, 2);
  });
}

// A provider that fails in the middle of a read is rewound before the next read, and the
// bytes read then are the right ones.
TEST_F(CachingDataSourceTest, AFailedReadRewindsTheProviderNextTime) {
  RunInEngine(ctx(), [&] {
    Make(5000, {1000});
    provider->FailAtFetch(3, ErrorRecord{"test", 9, 0});
    EXPECT_ENGINE_ERROR(ctx(), source->GetBlock(4500), "test", 9);
    EXPECT_EQ(caching().CachedRangeCount(), 0u);
    EXPECT_EQ(Check(4500), 500u);
    EXPECT_EQ(provider->rewinds, 1);
    EXPECT_EQ(Check(2500), 500u);
  });
}

// Cached ranges are entries of the shared cache: the purge evicts those no block reads, and
// they are read again on demand.
TEST_F(CachingDataSourceTest, PurgedRangesAreReadAgain) {
  RunInEngine(ctx(), [&] {
    Make(3000, {1000});
    BlockHandle held = source->GetBlock(1200);
    EXPECT_EQ(Check(0), 1000u);
    EXPECT_EQ(Check(2000), 1000u);
    EXPECT_EQ(caching().CachedRangeCount(), 3u);
    ctx().Caches().PurgeCaches(0, false);
    EXPECT_EQ(caching().CachedRangeCount(), 1u);
    EXPECT_EQ(held->Data()[0], bytes[1200]);
    EXPECT_EQ(Check(2500), 500u);
  });
}

}  // namespace
}  // namespace scryva
