#include "pdf/filters/jbig2_filter.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/pdf/filters/jbig2_test_stream.h"
#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::Jbig2SegmentSpec;

// A 12 x 3 page with one MMR region; its rows as the filter hands them out (1 = white).
std::vector<uint8_t> PageData() {
  std::vector<uint8_t> region = testing::RegionInfo(12, 2, 0, 1);
  region.push_back(0x01);
  const auto rows = testing::MmrEncode({{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
                                        {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0}});
  region.insert(region.end(), rows.begin(), rows.end());
  return testing::Stream({{0, 48, {}, 1, testing::PageInfo(12, 3)}, {1, 38, {}, 1, region}});
}
const std::vector<uint8_t> kPageRows = {0xFF, 0xF0, 0x3F, 0xC0, 0xF0, 0xF0};

TEST(Jbig2FilterTest, HandsOutThePageInOneBlock) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  auto body = [&] {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx, PageData(), {5, 1});
    CreateJbig2Filter(ctx, provider);
    EXPECT_FALSE(provider->IsAtEnd());
    BlockHandle block = provider->NextBlock();
    EXPECT_TRUE(provider->IsAtEnd());
    ASSERT_EQ(std::vector<uint8_t>(block->Data(), block->Data() + block->Length()), kPageRows);
    EXPECT_TRUE(provider->NextBlock()->IsEmpty());
    // The block keeps the page alive after the filter's last handle is gone.
    provider.Release();
    EXPECT_EQ(block->Data()[0], 0xFF);
  };
  EXPECT_NO_ENGINE_ERROR(ctx, body());
  auto rewind = [&] {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx, PageData());
    CreateJbig2Filter(ctx, provider);
    testing::ExpectExactRewind(*provider, kPageRows);
  };
  EXPECT_NO_ENGINE_ERROR(ctx, rewind());
}

TEST(Jbig2FilterTest, ReadsTheGlobalsFromTheirProvider) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // The page refers to an intermediate region that only the globals hold.
  std::vector<uint8_t> region = testing::RegionInfo(4, 1, 0, 0);
  region.push_back(0x01);
  const auto rows = testing::MmrEncode({{1, 0, 0, 1}});
  region.insert(region.end(), rows.begin(), rows.end());
  const std::vector<uint8_t> globals = testing::Stream({{0, 36, {}, 0, region}});
  std::vector<uint8_t> refinement = testing::RegionInfo(4, 1, 0, 0);
  for (uint8_t b : {0x01, 0x00, 0xFF, 0xAC}) refinement.push_back(b);
  const std::vector<uint8_t> page =
      testing::Stream({{1, 48, {}, 1, testing::PageInfo(4, 1)}, {2, 42, {0}, 1, refinement}});
  auto with = [&] {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx, page);
    CreateJbig2Filter(ctx, provider, testing::MakeMemoryProvider(ctx, globals, {3}));
    EXPECT_EQ(testing::ReadAllBlocks(*provider).size(), 1u);
  };
  EXPECT_NO_ENGINE_ERROR(ctx, with());
  auto without = [&] {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx, page);
    CreateJbig2Filter(ctx, provider);
  };
  EXPECT_RUNTIME_ERROR(ctx, without(), kOutOfRange);
}

TEST(Jbig2FilterTest, MalformedStreamFailsWhenTheFilterIsBuilt) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> whole = PageData();
  const std::vector<uint8_t> data(whole.begin(), whole.end() - 3);
  const size_t live = engine.heap.LiveBlocks();
  auto body = [&] {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx, data);
    CreateJbig2Filter(ctx, provider);
  };
  EXPECT_RUNTIME_ERROR(ctx, body(), kOutOfRange);
  EXPECT_EQ(engine.heap.LiveBlocks(), live);
}

}  // namespace
}  // namespace scryva
