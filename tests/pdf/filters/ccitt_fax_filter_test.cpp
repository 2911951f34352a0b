#include "pdf/filters/ccitt_fax_filter.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/pdf/filters/fax_test_input.h"
#include "tests/support/external_tools.h"
#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"
#include "tests/support/tiff_fixture.h"

namespace scryva {
namespace {

TEST(CcittFaxFilterTest, HandsOutTheRowsInBlocksAndRewindsExactly) {
  if (!testing::ToolAvailable("tiffcp")) GTEST_SKIP() << "tiffcp (libtiff-tools) is missing";
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // 330 rows of 1,728 pixels: 71,280 bytes, many blocks; the coded strip in odd pieces.
  const testing::BilevelImage image = testing::MakeTestImage(1728, 330, 21);
  const auto strip = testing::CodeWithTiffcp(image, "g4");
  ASSERT_TRUE(strip.has_value());
  std::vector<uint8_t> expected = image.bits;
  for (uint8_t& b : expected) b = static_cast<uint8_t>(~b);
  auto body = [&] {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx, strip->data, {7, 1000, 1});
    CcittFaxParameters p;
    p.k = -1;
    CreateCcittFaxFilter(ctx, provider, p);
    EXPECT_EQ(testing::ReadAllBlocks(*provider), expected);
    testing::ExpectExactRewind(*provider, expected);
  };
  EXPECT_NO_ENGINE_ERROR(ctx, body());
}

TEST(CcittFaxFilterTest, EmptyDataIsAnEmptyStreamAndBadColumnsAreMalformed) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  auto empty = [&] {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx, {});
    CreateCcittFaxFilter(ctx, provider, {});
    EXPECT_TRUE(testing::ReadAllBlocks(*provider).empty());
    EXPECT_TRUE(provider->IsAtEnd());
  };
  EXPECT_NO_ENGINE_ERROR(ctx, empty());
  auto bad = [&] {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx, {0xFF});
    CcittFaxParameters p;
    p.columns = 0;
    CreateCcittFaxFilter(ctx, provider, p);
  };
  EXPECT_RUNTIME_ERROR(ctx, bad(), kMalformed);
}

}  // namespace
}  // namespace scryva
