#include "pdf/io/file_data_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/cache_registry.h"
#include "runtime/task_handle.h"
#include "tests/support/engine_scope.h"
#include "tests/support/temp_file.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::RunInEngine;
using testing::TempFile;

// Byte i of the test files: a pattern that differs between pages.
std::string PatternBytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
  return bytes;
}

class FileDataSourceTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  DataSourceHandle Open(const TempFile& file) {
    return MakeCounted<FileDataSource>(ctx(), ctx(), file.Utf16Path());
  }

  testing::TestEngine engine;
};

struct BlockCase {
  uint64_t offset;
  size_t length;
};

class FileBlockTest : public FileDataSourceTest, public ::testing::WithParamInterface<BlockCase> {};

// A 5,000-byte file: a block never crosses a page boundary and ends with the file.
TEST_P(FileBlockTest, BlocksRunToTheEndOfTheirPage) {
  const std::string bytes = PatternBytes(5000);
  TempFile file("blocks", bytes);
  RunInEngine(ctx(), [&] {
    DataSourceHandle source = Open(file);
    EXPECT_EQ(source->Length(), 5000u);
    BlockHandle block = source->GetBlock(GetParam().offset);
    ASSERT_EQ(block->Length(), GetParam().length);
    if (block->Length() != 0) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->Data()), block->Length()),
                bytes.substr(GetParam().offset, GetParam().length));
    }
  });
}

INSTANTIATE_TEST_SUITE_P(FiveThousandBytes, FileBlockTest,
                         ::testing::Values(BlockCase{0, 4096}, BlockCase{1, 4095},
                                           BlockCase{4095, 1}, BlockCase{4096, 904},
                                           BlockCase{4100, 900}, BlockCase{4999, 1},
                                           BlockCase{5000, 0}, BlockCase{5001, 0},
                                           BlockCase{uint64_t{1} << 31, 0},
                                           BlockCase{UINT64_MAX, 0}));

TEST_F(FileDataSourceTest, BlockAt4100StartsAtPageByte4) {
  TempFile file("page_byte", PatternBytes(5000));
  RunInEngine(ctx(), [&] {
    DataSourceHandle source = Open(file);
    BlockHandle page = source->GetBlock(4096);
    BlockHandle inside = source->GetBlock(4100);
    // Both are windows into the one cached page.
    EXPECT_EQ(inside->Data(), page->Data() + 4);
    EXPECT_EQ(static_cast<FileDataSource&>(*source).CachedPageCount(), 1u);
  });
}

// Offsets are 64-bit end to end: a file larger than 2 GiB is not cut at 2^31.
TEST_F(FileDataSourceTest, ReadsASparseThreeGigabyteFileAtTwoToThe31Plus5) {
  TempFile file("sparse_3g");
  const uint64_t size = uint64_t{3} << 30;
  const uint64_t offset = (uint64_t{1} << 31) + 5;
  ASSERT_TRUE(file.Truncate(size));
  ASSERT_TRUE(file.WriteAt(offset, "marker"));
  ASSERT_TRUE(file.WriteAt(size - 3, "end"));
  RunInEngine(ctx(), [&] {
    DataSourceHandle source = Open(file);
    EXPECT_EQ(source->Length(), size);
    BlockHandle block = source->GetBlock(offset);
    ASSERT_EQ(block->Length(), 4096u - 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->Data()), 6), "marker");
    BlockHandle before = source->GetBlock(offset - 5);
    EXPECT_EQ(before->Length(), 4096u);
    EXPECT_EQ(before->Data()[0], 0);
    BlockHandle last = source->GetBlock(size - 3);
    ASSERT_EQ(last->Length(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last->Data()), 3), "end");
  });
}

TEST_F(FileDataSourceTest, AFileThatCannotBeOpenedIsCode1) {
  EXPECT_RUNTIME_ERROR(ctx(), MakeCounted<FileDataSource>(ctx(), ctx(), u"/nonexistent/x.pdf"),
                       kOutOfRange);
  EXPECT_RUNTIME_ERROR(ctx(), MakeCounted<FileDataSource>(ctx(), ctx(), u"/tmp"), kOutOfRange);
  EXPECT_EQ(ctx().Caches().CacheEntryCount(), 0u);
}

// A cached page is served without touching the file: after the file has been cut short
// behind the source's back, the cached page still reads as it was.
TEST_F(FileDataSourceTest, ACachedPageIsReadFromTheCacheNotTheFile) {
  const std::string bytes = PatternBytes(5000);
  TempFile file("cached", bytes);
  RunInEngine(ctx(), [&] {
    DataSourceHandle source = Open(file);
    source->GetBlock(10);
    ASSERT_TRUE(file.Truncate(0));
    BlockHandle again = source->GetBlock(20);
    ASSERT_EQ(again->Length(), 4076u);
    EXPECT_EQ(again->Data()[0], static_cast<uint8_t>(bytes[20]));
    // The second page was never read: it comes from the shortened file, as nothing.
    EXPECT_EQ(source->GetBlock(4096)->Length(), 0u);
  });
}

// Pages are entries of the shared cache: a purge evicts the pages no block reads, and a
// page that a block still reads survives until the block is let go.
TEST_F(FileDataSourceTest, APurgeEvictsOnlyPagesNoBlockReads) {
  const std::string bytes = PatternBytes(5 * 4096);
  TempFile file("purge", bytes);
  RunInEngine(ctx(), [&] {
    DataSourceHandle source = Open(file);
    auto& file_source = static_cast<FileDataSource&>(*source);
    BlockHandle held = source->GetBlock(2 * 4096 + 1);
    for (uint64_t page = 0; page < 5; ++page) source->GetBlock(page * 4096);
    EXPECT_EQ(file_source.CachedPageCount(), 5u);
    EXPECT_EQ(ctx().Caches().CachedBytes(), 5 * sizeof(FilePage));
    ctx().Caches().PurgeCaches(0, /*rerank=*/false);
    EXPECT_EQ(file_source.CachedPageCount(), 1u);
    EXPECT_EQ(held->Data()[0], static_cast<uint8_t>(bytes[2 * 4096 + 1]));
    held.Release();
    ctx().Caches().PurgeCaches(0, false);
    EXPECT_EQ(file_source.CachedPageCount(), 0u);
    // Evicted pages are read again on demand.
    EXPECT_EQ(source->GetBlock(3 * 4096)->Data()[0], static_cast<uint8_t>(bytes[3 * 4096]));
  });
}

// Workers hand their reads to the main task; two of them asking for the same page end with
// one cached page, and both read the same bytes.
TEST_F(FileDataSourceTest, TwoWorkersReadingOnePageShareOneCacheEntry) {
  const std::string bytes = PatternBytes(5000);
  TempFile file("workers", bytes);
  std::optional<DataSourceHandle> source;
  RunInEngine(ctx(), [&] { source = Open(file); });
  const uint8_t* seen[2] = {};
  int failures = 0;
  auto reader = [&](int index) {
    return [&, index](EngineContext& c) {
      auto error = testing::CaptureError(c, [&] {
        BlockHandle block = (*source)->GetBlock(4100);
        seen[index] = block->Data();
        // Yield while holding the block, so that the other worker reads meanwhile.
        c.Scheduler().SwitchTask();
        EXPECT_EQ(block->Data()[0], static_cast<uint8_t>(bytes[4100]));
      });
      if (error) ++failures;
    };
  };
  TaskHandle first = testing::StartFunctionTask(ctx(), reader(0));
  TaskHandle second = testing::StartFunctionTask(ctx(), reader(1));
  while (!first->IsFinished() || !second->IsFinished()) ctx().Scheduler().SwitchTask();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(static_cast<FileDataSource&>(**source).CachedPageCount(), 1u);
  EXPECT_EQ(ctx().Caches().CacheEntryCount(), 1u);
  source.reset();
}

}  // namespace
}  // namespace scryva
