#include "pdf/filters/flate_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pdf/filters/predictor_filter.h"
#include "tests/support/external_tools.h"
#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

// Text like a page's content stream, with a stretch of binary bytes.
std::vector<uint8_t> SampleData() {
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    text += "BT /F1 12 Tf " + std::to_string(72 + i % 400) + " " + std::to_string(700 - i % 650) +
            " Td (Line " + std::to_string(i) + " of the sample) Tj ET\n";
  }
  std::vector<uint8_t> data(text.begin(), text.end());
  for (uint32_t i = 0; i < 20000; ++i) data.push_back(static_cast<uint8_t>(i * i * 31 + i / 7));
  return data;
}

// Runs a python snippet that sets `out` to a list of byte strings from `data` (stdin); one
// python start for all of them.
std::optional<std::vector<std::vector<uint8_t>>> Python(const std::string& snippet,
                                                        const std::vector<uint8_t>& input) {
  auto output = testing::RunWithInput(
      "python3 -c 'import sys, zlib\ndata = sys.stdin.buffer.read()\n" + snippet +
          "\nfor o in out: sys.stdout.buffer.write(len(o).to_bytes(8, \"big\") + o)'",
      input);
  if (!output) return std::nullopt;
  std::vector<std::vector<uint8_t>> parts;
  for (size_t at = 0; at + 8 <= output->size();) {
    size_t length = 0;
    for (int i = 0; i < 8; ++i) length = length << 8 | (*output)[at + i];
    at += 8;
    parts.emplace_back(output->begin() + static_cast<ptrdiff_t>(at),
                       output->begin() + static_cast<ptrdiff_t>(at + length));
    at += length;
  }
  return parts;
}

class FlateFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolAvailable("python3")) GTEST_SKIP() << "python3 missing";
  }
  EngineContext& ctx() { return engine.Context(); }
  ProviderHandle Make(std::vector<uint8_t> encoded, std::vector<size_t> blocks = {4096},
                      const PredictorParameters& predictor = {}) {
    ProviderHandle provider =
        testing::MakeMemoryProvider(ctx(), std::move(encoded), std::move(blocks));
    EXPECT_NO_ENGINE_ERROR(ctx(), CreateFlateFilter(ctx(), provider, predictor));
    return provider;
  }
  std::vector<uint8_t> Decode(std::vector<uint8_t> encoded, std::vector<size_t> blocks = {4096}) {
    ProviderHandle provider = Make(std::move(encoded), std::move(blocks));
    std::vector<uint8_t> out;
    EXPECT_NO_ENGINE_ERROR(ctx(), out = testing::ReadAllBlocks(*provider));
    return out;
  }
  testing::TestEngine engine;
};

TEST_F(FlateFilterTest, RealDataInflatesToTheOriginal) {
  // The library must really start: a failed start once looked like an empty stream.
  const std::vector<uint8_t> data = SampleData();
  auto compressed = Python("out = [zlib.compress(data, level) for level in (0, 1, 6, 9)]", data);
  ASSERT_TRUE(compressed.has_value());
  ASSERT_EQ(compressed->size(), 4u);
  for (const auto& encoded : *compressed) {
    for (size_t block : {1, 7, 4096, 100000}) {
      SCOPED_TRACE(::testing::Message() << encoded.size() << " bytes in blocks of " << block);
      const std::vector<uint8_t> decoded = Decode(encoded, {block});
      ASSERT_FALSE(decoded.empty());
      EXPECT_TRUE(decoded == data);
    }
  }
}

// Inflating a large stream takes long enough that the other tasks must get the processor
// while it inflates, and the data comes out whole however often it was interrupted.
TEST_F(FlateFilterTest, InflatingALargeStreamLetsTheOtherTasksRun) {
  constexpr size_t kSize = 8'000'000;
  auto compressed = Python("out = [zlib.compress(bytes(range(256)) * " +
                               std::to_string(kSize / 256) + ", 9)]",
                           {});
  ASSERT_TRUE(compressed.has_value());
  ProviderHandle provider = Make((*compressed)[0]);
  std::vector<uint8_t> decoded;
  const int turns = testing::TurnsOfOtherTaskDuring(ctx(), [&](EngineContext& c) {
    EXPECT_NO_ENGINE_ERROR(c, decoded = testing::ReadAllBlocks(*provider));
  });
  ASSERT_EQ(decoded.size(), kSize);
  size_t wrong = 0;
  for (size_t i = 0; i < kSize; ++i) wrong += decoded[i] != static_cast<uint8_t>(i);
  EXPECT_EQ(wrong, 0u);
  // Eight megabytes are several work budgets.
  EXPECT_GE(turns, 4);
}

TEST_F(FlateFilterTest, EmptyAndTinyStreams) {
  auto compressed = Python("out = [zlib.compress(b\"\"), zlib.compress(b\"x\"), b\"\"]", {});
  ASSERT_TRUE(compressed.has_value());
  EXPECT_TRUE(Decode((*compressed)[0]).empty());
  EXPECT_EQ(Decode((*compressed)[1]), testing::Bytes("x"));
  EXPECT_TRUE(Decode((*compressed)[2]).empty());
}

TEST_F(FlateFilterTest, TruncatedStreamYieldsItsPrefix) {
  const std::vector<uint8_t> data = SampleData();
  auto compressed = Python("out = [zlib.compress(data, 9)]", data);
  ASSERT_TRUE(compressed.has_value());
  const std::vector<uint8_t>& full = (*compressed)[0];
  size_t previous = 0;
  for (size_t cut : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{100}, full.size() / 3,
                     full.size() / 2, full.size() - 5, full.size() - 1}) {
    SCOPED_TRACE(cut);
    const std::vector<uint8_t> decoded =
        Decode(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut)),
               {1000});
    ASSERT_LE(decoded.size(), data.size());
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), data.begin()));
    EXPECT_GE(decoded.size(), previous);
    previous = decoded.size();
  }
  // Cutting off the checksum loses nothing; deep cuts still deliver what inflated.
  EXPECT_EQ(previous, data.size());
  EXPECT_GT(Decode(std::vector<uint8_t>(full.begin(), full.begin() + full.size() / 2)).size(),
            data.size() / 4);
}

TEST_F(FlateFilterTest, BytesAfterTheEndAreNotRead) {
  const std::vector<uint8_t> data = SampleData();
  auto compressed = Python("out = [zlib.compress(data)]", data);
  ASSERT_TRUE(compressed.has_value());
  std::vector<uint8_t> encoded = (*compressed)[0];
  const size_t size = encoded.size();
  encoded.resize(size + 5000, 'G');
  // The compressed data fills whole blocks; the garbage comes in blocks of its own.
  auto* memory = NewAccounted<testing::MemoryProvider>(ctx(), ctx(), encoded,
                                                       std::vector<size_t>{size, 100});
  ProviderHandle provider(ctx(), memory);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    CreateFlateFilter(ctx(), provider);
    EXPECT_EQ(testing::ReadAllBlocks(*provider), data);
    EXPECT_FALSE(memory->IsAtEnd());
  });
}

TEST_F(FlateFilterTest, UndecodableDataEndsQuietly) {
  const std::vector<uint8_t> data = SampleData();
  auto compressed = Python(
      "c = zlib.compressobj(zdict=b\"Line of the sample\"); d = c.compress(data) + c.flush()\n"
      "bad = bytearray(zlib.compress(data)); bad[len(bad) // 2] ^= 0x55\n"
      "out = [d, bytes(bad), b\"not flate at all\", bytes(range(256)) * 8]",
      data);
  ASSERT_TRUE(compressed.has_value());
  EXPECT_TRUE(Decode((*compressed)[0]).empty());  // asks for a preset dictionary
  const std::vector<uint8_t> corrupt = Decode((*compressed)[1], {333});
  EXPECT_LE(corrupt.size(), data.size() + 65536);
  EXPECT_GT(corrupt.size(), 0u);
  EXPECT_TRUE(Decode((*compressed)[2]).empty());
  EXPECT_TRUE(Decode((*compressed)[3]).empty());
}

TEST_F(FlateFilterTest, RewindIsExact) {
  const std::vector<uint8_t> data = SampleData();
  auto compressed = Python("out = [zlib.compress(data)]", data);
  ASSERT_TRUE(compressed.has_value());
  ProviderHandle provider = Make((*compressed)[0], {1000, 4096, 7});
  EXPECT_NO_ENGINE_ERROR(ctx(), testing::ExpectExactRewind(*provider, data));
}

TEST_F(FlateFilterTest, OutOfMemoryIsAnErrorNeverTheEnd) {
  const std::vector<uint8_t> data = SampleData();
  auto compressed = Python("out = [zlib.compress(data)]", data);
  ASSERT_TRUE(compressed.has_value());
  ProviderHandle provider = testing::MakeMemoryProvider(ctx(), (*compressed)[0]);
  // The filter's record comes first; the library's state at its start is refused.
  engine.heap.FailAfter(1);
  EXPECT_RUNTIME_ERROR(ctx(), CreateFlateFilter(ctx(), provider), kOutOfMemory);
  engine.heap.ClearFailures();

  // The library's window is allocated at the first inflate.
  ProviderHandle filter = Make((*compressed)[0]);
  engine.heap.FailAlways(true);
  EXPECT_RUNTIME_ERROR(ctx(), filter->NextBlock(), kOutOfMemory);
  engine.heap.FailAlways(false);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    filter->Rewind();
    EXPECT_EQ(testing::ReadAllBlocks(*filter), data);
  });
}

TEST_F(FlateFilterTest, LibraryMemoryIsAccountedAndReturned) {
  auto compressed = Python("out = [zlib.compress(data)]", SampleData());
  ASSERT_TRUE(compressed.has_value());
  const uint64_t before = ctx().Accountant().BytesInUse();
  {
    ProviderHandle filter = Make((*compressed)[0]);
    const size_t at_start = filter->MemorySize();
    EXPECT_GT(at_start, sizeof(FlateFilter) + 1000);  // the library's state
    EXPECT_NO_ENGINE_ERROR(ctx(), filter->NextBlock());
    EXPECT_GT(filter->MemorySize(), at_start + 32768);  // and its window
    EXPECT_GT(ctx().Accountant().BytesInUse(), before + 32768);
  }
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
}

TEST_F(FlateFilterTest, PredictorFollowsOnlyWhenAskedFor) {
  auto compressed = Python("out = [zlib.compress(bytes([2, 1, 2, 3, 2, 1, 1, 1]))]", {});
  ASSERT_TRUE(compressed.has_value());
  for (int predictor : {1, 12}) {
    PredictorParameters parameters;
    parameters.predictor = predictor;
    parameters.columns = 3;
    ProviderHandle provider = Make((*compressed)[0], {4096}, parameters);
    EXPECT_EQ(dynamic_cast<PredictorFilter*>(provider.Get()) != nullptr, predictor != 1);
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      const auto decoded = testing::ReadAllBlocks(*provider);
      if (predictor == 1) {
        EXPECT_EQ(decoded, (std::vector<uint8_t>{2, 1, 2, 3, 2, 1, 1, 1}));
      } else {
        EXPECT_EQ(decoded, (std::vector<uint8_t>{1, 2, 3, 2, 3, 4}));
      }
    });
  }
}

}  // namespace
}  // namespace scryva
