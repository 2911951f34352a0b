// Work and memory of the JBIG2 decoder in proportion to its data: regions stop once their
// coded data is spent, rows that cannot reach the page are not decoded, long decodes let
// other tasks run, and the bitmap limit follows the engine's memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/filters/jbig2/generic_region.h"
#include "pdf/filters/jbig2/jbig2_bitmap.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/mq_decoder.h"
#include "runtime/memory_limits.h"
#include "runtime/try_frame.h"
#include "scryva_build_paths.h"
#include "tests/pdf/filters/jbig2_reference.h"
#include "tests/pdf/filters/jbig2_slow_files.h"
#include "tests/pdf/filters/jbig2_test_stream.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::GenericRegion;
using testing::PageInfo;
using testing::RegionInfo;
using testing::Stream;

constexpr uint8_t kImmediateGeneric = 38, kImmediateRefinement = 42;

// The decoder's status after DecodeAll (kJbig2Ok for none), with the decoder for inspection.
int32_t DecodeAllStatus(EngineContext& ctx, Jbig2Decoder& decoder) {
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] { decoder.DecodeAll(); });
  if (!error) return kJbig2Ok;
  EXPECT_EQ(std::string_view(error->domain), kJbig2StatusDomain);
  return error->code;
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(count);
  // No 0xFF: no marker ends the data early.
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 0xFF);
  return bytes;
}

// A refinement of the page area under it (template 1) over `coded`.
std::vector<uint8_t> PageRefinement(uint32_t width, uint32_t height, uint32_t y,
                                    const std::vector<uint8_t>& coded) {
  std::vector<uint8_t> data = RegionInfo(width, height, 0, y);
  data.push_back(0x01);
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

std::vector<uint8_t> PageBytes(const Jbig2Bitmap& page) {
  return std::vector<uint8_t>(page.Data(), page.Data() + page.ByteSize());
}

// The seven streams that once decoded for seconds: regions of millions of rows or columns
// over a few dozen bytes. Their regions decode past their data only within the allowance of
// twice the page's area: five need more and end where the allowance ran out (status 15), their
// pages kept as far as they got; slow-2's fit in it and decode; slow-5's page has no row.
TEST(Jbig2SpentDataTest, SlowFilesEndWithinTheMadeUpAllowance) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const int32_t expected[testing::kSlowFileCount] = {kJbig2Truncated, kJbig2Ok, kJbig2Truncated,
                                                     kJbig2Truncated, kJbig2Ok, kJbig2Truncated,
                                                     kJbig2Truncated};
  for (int n = 1; n <= testing::kSlowFileCount; ++n) {
    SCOPED_TRACE("slow-" + std::to_string(n));
    const std::vector<uint8_t> stream =
        testing::SlowFileStream(testing::SlowFilePath(SCRYVA_SOURCE_DIR, n));
    ASSERT_FALSE(stream.empty());
    Jbig2Decoder decoder(ctx, {}, stream);
    EXPECT_EQ(DecodeAllStatus(ctx, decoder), expected[n - 1]);
    std::printf("slow-%d: %zu bytes read past the data\n", n,
                decoder.Counters().most_bytes_past_end);
    // The allowance, not the data, ended the failing ones.
    if (expected[n - 1] == kJbig2Truncated) {
      EXPECT_EQ(decoder.Heap().MadeUpAllowance().Left(), 0u);
    }
    // The filter's entry point keeps the page, the status told beside it.
    Jbig2Decoder filter_decoder(ctx, {}, stream);
    EXPECT_NO_ENGINE_ERROR(ctx, filter_decoder.DecodePage());
    EXPECT_EQ(filter_decoder.FailedStatus(), expected[n - 1]);
  }
}

// Data spent before the region's last row: the region goes on decoding from made-up bytes as
// long as the stream's allowance (twice its page's area) lasts. A region that fits decodes
// whole; one that does not fails, and the page keeps the rows decoded up to there (the rest of
// the page its fill), which the filter's entry point hands out with the failure told.
TEST(Jbig2SpentDataTest, SpentDataKeepsTheRowsDecodedSoFar) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  constexpr uint32_t kPageWidth = 64, kPageHeight = 400;
  const std::vector<uint8_t> coded = RandomBytes(40, 3);
  const struct {
    uint32_t width;
    int32_t status;
  } cases[] = {{kPageWidth, kJbig2Ok}, {kPageWidth * 2, kJbig2Ok},
               {kPageWidth * 10, kJbig2Truncated}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // The region's rows decoded on their own with the page's allowance, cut to the page.
    uint32_t rows = 0;
    std::vector<uint8_t> alone(size_t{kPageHeight} * 8, 0);
    EXPECT_NO_ENGINE_ERROR(ctx, {
      Jbig2Heap heap(ctx, {});
      Jbig2BitmapHandle bitmap = Jbig2AllocBitmap(heap, c.width, kPageHeight, 0);
      Jbig2ContextStore contexts(heap, 16);
      Jbig2MadeUpAllowance allowance;
      allowance.Add(2 * uint64_t{kPageWidth} * kPageHeight);
      MqDecoder mq(coded, nullptr, &allowance);
      rows = Jbig2DecodeGenericBitmap(mq, contexts, Jbig2NominalGenericParameters(0), *bitmap);
      for (uint32_t y = 0; y < rows; ++y) {
        std::copy(bitmap->Row(y), bitmap->Row(y) + 8, alone.begin() + y * 8);
      }
    });
    EXPECT_EQ(rows == kPageHeight, c.status == kJbig2Ok);
    if (c.status != kJbig2Ok) {
      EXPECT_GT(rows, 0u);
    }
    const std::vector<uint8_t> stream =
        Stream({{0, 48, {}, 1, PageInfo(kPageWidth, kPageHeight)},
                {1, kImmediateGeneric, {}, 1, GenericRegion(c.width, kPageHeight, 0, coded)}});
    Jbig2Decoder decoder(ctx, {}, stream);
    EXPECT_EQ(DecodeAllStatus(ctx, decoder), c.status);
    ASSERT_NE(decoder.FirstPageBitmap(), nullptr);
    EXPECT_EQ(PageBytes(*decoder.FirstPageBitmap()), alone);
    Jbig2Decoder filter_decoder(ctx, {}, stream);
    EXPECT_NO_ENGINE_ERROR(ctx, filter_decoder.DecodePage());
    EXPECT_EQ(filter_decoder.FailedStatus(), c.status);
  }
}

// Streams that declare far more than they hold end at once, in memory for what can reach the
// page: a region with no coded data at all is refused (there is nothing to start its decoder
// from; jbig2dec refuses it too), one declared 2^31 - 1 rows high decodes the page's rows, one
// of 2^32 - 1 rows is malformed; a dictionary of 2^31 symbols is refused before its symbol
// list is allocated; a stream cut after its first segment header is truncated. A failure
// before the page exists is code 1 at the filter's entry point; after it, the page is kept as
// far as it got.
TEST(Jbig2SpentDataTest, DeclaredSizesBeyondTheDataEndAtOnce) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> page = Stream({{0, 48, {}, 1, PageInfo(399, 400)}});
  auto with_page = [&](const std::vector<testing::Jbig2SegmentSpec>& segments) {
    std::vector<uint8_t> stream = page;
    const std::vector<uint8_t> rest = Stream(segments);
    stream.insert(stream.end(), rest.begin(), rest.end());
    return stream;
  };
  // An arithmetic dictionary (template 0, nominal adaptive pixels) exporting and defining
  // 2^31 symbols.
  std::vector<uint8_t> dictionary = {0x00, 0x00, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE};
  testing::PutU32(dictionary, 0x80000000u);
  testing::PutU32(dictionary, 0x80000000u);
  std::vector<uint8_t> cut = page;
  cut.resize(cut.size() - 19);  // the page information's header only
  auto generic = [&](uint32_t height, const std::vector<uint8_t>& coded) {
    return with_page({{1, kImmediateGeneric, {}, 1, GenericRegion(399, height, 0, coded)}});
  };
  // A page dictionary that goes on from the global one, which is then decoded first.
  std::vector<uint8_t> follower = {0x00, 0x00, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE};
  testing::PutU32(follower, 0);
  testing::PutU32(follower, 0);
  const struct {
    const char* name;
    std::vector<uint8_t> globals;
    std::vector<uint8_t> stream;
    int32_t status;
  } cases[] = {
      {"no coded data", {}, generic(400, {}), kJbig2Truncated},
      {"2^31 - 1 rows", {}, generic(0x7FFFFFFF, {0x00}), kJbig2Ok},
      {"2^32 - 1 rows", {}, generic(0xFFFFFFFF, {0x00}), kJbig2Malformed},
      {"2^31 symbols on the page", {}, with_page({{1, 0, {}, 1, dictionary}}), kJbig2TooLarge},
      {"2^31 symbols in the globals", Stream({{1, 0, {}, 0, dictionary}}),
       with_page({{2, 0, {1}, 1, follower}}), kJbig2TooLarge},
      {"cut after the first header", {}, cut, kJbig2Truncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Jbig2Decoder decoder(ctx, c.globals, c.stream);
    EXPECT_EQ(DecodeAllStatus(ctx, decoder), c.status);
    // Nothing near the declared sizes was held.
    EXPECT_LT(decoder.Heap().BlockCount(), 64u);
    Jbig2Decoder filter_decoder(ctx, c.globals, c.stream);
    if (decoder.FirstPageBitmap() == nullptr) {
      EXPECT_RUNTIME_ERROR(ctx, filter_decoder.DecodePage(), kOutOfRange);
    } else {
      EXPECT_NO_ENGINE_ERROR(ctx, filter_decoder.DecodePage());
      EXPECT_EQ(filter_decoder.FailedStatus(), c.status);
    }
  }
  // The region without data leaves the page as jbig2dec leaves it.
  const std::optional<std::vector<std::string>> reference =
      testing::Jbig2decPicture(cases[0].stream);
  if (reference) {
    Jbig2Decoder decoder(ctx, {}, cases[0].stream);
    EXPECT_EQ(DecodeAllStatus(ctx, decoder), kJbig2Truncated);
    EXPECT_EQ(testing::BitmapPicture(*decoder.FirstPageBitmap()), *reference);
  }
}

// An immediate region's rows at and below the page's last row are never composed: they are
// not decoded (nor held), and the page is the same as when they were. A region declared
// 2^31 - 1 rows high (far past the bitmap limit) shows its first rows; one wholly below the
// page decodes nothing.
TEST(Jbig2SpentDataTest, RowsBelowThePageAreNotDecoded) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> coded = RandomBytes(3000, 11);
  using Region = std::vector<uint8_t> (*)(uint32_t, uint32_t, uint32_t,
                                          const std::vector<uint8_t>&);
  const struct {
    const char* name;
    uint8_t type;
    Region region;
  } kinds[] = {{"generic", kImmediateGeneric, GenericRegion},
               {"refinement", kImmediateRefinement, PageRefinement}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    auto decode = [&](uint32_t page_height, uint32_t region_height, uint32_t y,
                      size_t* past_end) {
      const std::vector<uint8_t> stream =
          Stream({{0, 48, {}, 1, PageInfo(64, page_height)},
                  {1, kind.type, {}, 1, kind.region(64, region_height, y, coded)}});
      Jbig2Decoder decoder(ctx, {}, stream);
      EXPECT_EQ(DecodeAllStatus(ctx, decoder), kJbig2Ok);
      if (past_end != nullptr) *past_end = decoder.Counters().most_bytes_past_end;
      const Jbig2Bitmap* page = decoder.FirstPageBitmap();
      return page != nullptr ? PageBytes(*page) : std::vector<uint8_t>{};
    };
    // The whole region on a page tall enough, and the page of its first 16 rows.
    const std::vector<uint8_t> tall = decode(40, 40, 0, nullptr);
    ASSERT_EQ(tall.size(), 40u * 8);
    const std::vector<uint8_t> first_rows(tall.begin(), tall.begin() + 16 * 8);
    EXPECT_EQ(decode(16, 40, 0, nullptr), first_rows);
    EXPECT_EQ(decode(16, 0x7FFFFFFF, 0, nullptr), first_rows);
    // A region starting at row 10 of a 16-row page shows its first 6 rows there.
    std::vector<uint8_t> shifted(16 * 8, 0);
    std::copy(tall.begin(), tall.begin() + 6 * 8, shifted.begin() + 10 * 8);
    EXPECT_EQ(decode(16, 0x7FFFFFFF, 10, nullptr), shifted);
    size_t past_end = 1;
    EXPECT_EQ(decode(16, 40, 16, &past_end), std::vector<uint8_t>(16 * 8, 0));
    EXPECT_EQ(past_end, 0u);
  }
}

// A long decode charges the work budget row by row: a task decoding a large page gives the
// processor to the other tasks before it is done.
TEST(Jbig2SpentDataTest, LongDecodeLetsOtherTasksRun) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // 2000 white rows of 4000 pixels, MMR-coded: one bit a row.
  const std::vector<std::vector<int>> rows(2000, std::vector<int>(4000, 0));
  std::vector<uint8_t> region = RegionInfo(4000, 2000, 0, 0);
  region.push_back(0x01);
  const std::vector<uint8_t> mmr = testing::MmrEncode(rows);
  region.insert(region.end(), mmr.begin(), mmr.end());
  const std::vector<uint8_t> stream = Stream(
      {{0, 48, {}, 1, PageInfo(4000, 2000)}, {1, kImmediateGeneric, {}, 1, region}});
  std::vector<std::string> log;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    TaskHandle decoding = testing::StartFunctionTask(ctx, [&](EngineContext& c) {
      Jbig2Decoder decoder(c, {}, stream);
      decoder.DecodePage();
      log.push_back("decoded");
    });
    TaskHandle other =
        testing::StartFunctionTask(ctx, [&](EngineContext&) { log.push_back("other"); });
    while (!ctx.Scheduler().OnlyMainTaskRunnable()) ctx.Scheduler().SwitchTask();
  });
  EXPECT_EQ(log, (std::vector<std::string>{"other", "decoded"}));
}

// The bitmap limit is half the engine's hard memory limit, never above the fixed ceiling; a
// page beyond it is refused before anything is allocated for it.
TEST(Jbig2SpentDataTest, BitmapLimitFollowsTheHardMemoryLimit) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const MemoryLimits saved = ctx.Accountant().Limits();
  const struct {
    uint64_t hard_limit;
    uint64_t bitmap_limit;
  } cases[] = {
      {MemoryLimits::kNoHardLimit, Jbig2Limits::kBitmapBytesCeiling},
      {uint64_t{64} << 20, uint64_t{32} << 20},
      {uint64_t{8} << 20, uint64_t{4} << 20},
      {uint64_t{1} << 40, Jbig2Limits::kBitmapBytesCeiling},
  };
  // A blank page of 8 MB.
  const std::vector<uint8_t> stream = Stream({{0, 48, {}, 1, PageInfo(8192, 8192)}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hard_limit);
    MemoryLimits limits = saved;
    limits.hard_limit = c.hard_limit;
    ctx.Accountant().SetLimits(limits);
    EXPECT_EQ(Jbig2Limits::ForEngine(ctx).max_bitmap_bytes, c.bitmap_limit);
    Jbig2Decoder decoder(ctx, {}, stream);
    EXPECT_EQ(DecodeAllStatus(ctx, decoder),
              c.bitmap_limit < (uint64_t{8} << 20) ? kJbig2TooLarge : kJbig2Ok);
    ctx.Accountant().SetLimits(saved);
  }
}

}  // namespace
}  // namespace scryva
