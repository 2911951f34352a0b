#include "pdf/io/range_data_source.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/io/memory_data_source.h"
#include "tests/pdf/io/split_provider.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

std::string Text(const BlockHandle& block) {
  return std::string(reinterpret_cast<const char*>(block->Data()), block->Length());
}

TEST(RangeDataSourceTest, BlocksAreTheSourcesBlocksCutAtTheRangeEnd) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    auto inner = MakeCounted<testing::SmallBlockSource>(
        ctx, ctx, testing::Bytes("abcdefghijklmnopqrstuvwxyz0123456789"), 16);
    DataSourceHandle range = MakeCounted<RangeDataSource>(ctx, inner, 10, 20);
    EXPECT_EQ(range->Length(), 10u);
    // Offset 5 is the source's offset 15: its block runs to 16, within the range.
    EXPECT_EQ(Text(range->GetBlock(5)), "p");
    EXPECT_EQ(Text(range->GetBlock(6)), "qrst");
    EXPECT_EQ(Text(range->GetBlock(0)), "klmnop");
    EXPECT_EQ(range->GetBlock(10)->Length(), 0u);
    EXPECT_EQ(range->GetBlock(UINT64_MAX)->Length(), 0u);
    // Past the range's end nothing is asked of the source.
    const int asked = inner->requests;
    range->GetBlock(11);
    EXPECT_EQ(inner->requests, asked);
  });
}

TEST(RangeDataSourceTest, AnEndBeforeTheStartIsAnEmptyRange) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    static const uint8_t bytes[] = "0123456789";
    auto memory = MakeCounted<MemoryDataSource>(ctx, ctx, bytes, 10);
    DataSourceHandle range = MakeCounted<RangeDataSource>(ctx, memory, 8, 3);
    EXPECT_EQ(range->Length(), 0u);
    EXPECT_EQ(range->GetBlock(0)->Length(), 0u);
    // A range reaching past the source's end ends with the source.
    DataSourceHandle tail = MakeCounted<RangeDataSource>(ctx, memory, 7, 100);
    EXPECT_EQ(Text(tail->GetBlock(1)), "89");
    EXPECT_EQ(tail->GetBlock(3)->Length(), 0u);
  });
}

TEST(MemoryDataSourceTest, ServesItsBytesFromAnyOffset) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    static const uint8_t bytes[] = "0123456789";
    DataSourceHandle memory = MakeCounted<MemoryDataSource>(ctx, ctx, bytes, 10);
    EXPECT_EQ(memory->Length(), 10u);
    EXPECT_EQ(Text(memory->GetBlock(0)), "0123456789");
    EXPECT_EQ(memory->GetBlock(9)->Data(), bytes + 9);
    EXPECT_EQ(memory->GetBlock(10)->Length(), 0u);
    EXPECT_EQ(memory->GetBlock(uint64_t{1} << 40)->Length(), 0u);
  });
}

}  // namespace
}  // namespace scryva
