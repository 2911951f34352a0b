#include "pdf/filters/stream_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "pdf/filters/filter_block.h"
#include "runtime/engine_error.h"
#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::MakeMemoryProvider;
using testing::ReadAllBlocks;

// Passes its input through, at most `chunk` bytes per Decode; can fail on the n-th Decode.
// Like the real decoders it learns the end as soon as it reads past its last byte.
class CopyFilter final : public StreamFilter {
 public:
  CopyFilter(EngineContext& ctx, ProviderHandle upstream, size_t chunk)
      : StreamFilter(ctx, std::move(upstream)), chunk_(chunk) {}

  int fail_at_call = -1;
  int calls = 0;

 protected:
  size_t Decode(uint8_t* buffer, size_t capacity) override {
    if (calls++ == fail_at_call) ThrowRuntimeError(Context(), kMalformed);
    const size_t limit = std::min(capacity, chunk_);
    size_t written = 0;
    while (written < limit) {
      if (!InputLeft()) {
        Refill();
        if (IsAtEnd()) break;
      }
      const size_t n = std::min(limit - written, static_cast<size_t>(input_end_ - cursor_));
      std::memcpy(buffer + written, cursor_, n);
      cursor_ += n;
      written += n;
    }
    return written;
  }
  size_t OwnMemorySize() const override { return sizeof(*this); }

 private:
  size_t chunk_;
};

class StreamFilterTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  ProviderHandle MakeCopy(std::vector<uint8_t> bytes, size_t chunk = 4096,
                          std::vector<size_t> blocks = {4096}) {
    ProviderHandle provider = MakeMemoryProvider(ctx(), std::move(bytes), std::move(blocks));
    EXPECT_NO_ENGINE_ERROR(ctx(), copy = WrapProvider<CopyFilter>(ctx(), provider, chunk));
    return provider;
  }
  static std::vector<uint8_t> Sequence(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
  }

  testing::TestEngine engine;
  CopyFilter* copy = nullptr;
};

TEST_F(StreamFilterTest, EmptyUpstreamGivesAnEmptyBlockAtTheEnd) {
  ProviderHandle filter = MakeCopy({});
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    EXPECT_TRUE(filter->NextBlock()->IsEmpty());
    EXPECT_TRUE(filter->IsAtEnd());
  });
}

TEST_F(StreamFilterTest, LastBlockArrivesWithTheEndAlreadyKnown) {
  // Output sizes around the block size: the last byte of a full block is held back until the
  // decoder has shown whether more follows.
  const struct {
    size_t size;
    std::vector<size_t> lengths;
  } cases[] = {
      {1, {1}},
      {2, {2}},
      {4095, {4095}},
      {4096, {4095, 1}},
      {4097, {4095, 2}},
      {8190, {4095, 4095}},
      {8191, {4095, 4095, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ProviderHandle filter = MakeCopy(Sequence(c.size));
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      for (size_t i = 0; i < c.lengths.size(); ++i) {
        BlockHandle block = filter->NextBlock();
        EXPECT_EQ(block->Length(), c.lengths[i]);
        EXPECT_EQ(filter->IsAtEnd(), i + 1 == c.lengths.size());
      }
      EXPECT_TRUE(filter->NextBlock()->IsEmpty());
    });
  }
}

TEST_F(StreamFilterTest, DecodersThatReturnLittleAtATimeStillFillBlocks) {
  const std::vector<uint8_t> bytes = Sequence(10000);
  for (size_t chunk : {1, 3, 4095}) {
    for (size_t block : {1, 7, 4096}) {
      SCOPED_TRACE(::testing::Message() << "chunk " << chunk << " block " << block);
      ProviderHandle filter = MakeCopy(bytes, chunk, {block});
      EXPECT_NO_ENGINE_ERROR(ctx(), EXPECT_EQ(ReadAllBlocks(*filter), bytes));
    }
  }
}

TEST_F(StreamFilterTest, RewindRestartsFromTheFirstByte) {
  const std::vector<uint8_t> bytes = Sequence(20000);
  ProviderHandle filter = MakeCopy(bytes, 1000, {333, 4096, 1});
  EXPECT_NO_ENGINE_ERROR(ctx(), testing::ExpectExactRewind(*filter, bytes));
}

TEST_F(StreamFilterTest, AnErrorInDecodeLosesNoHeldByte) {
  // The first block holds back its last byte; the decode that fails comes right after.
  const std::vector<uint8_t> bytes = Sequence(6000);
  ProviderHandle filter = MakeCopy(bytes, 4096);
  std::vector<uint8_t> out;
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    BlockHandle block = filter->NextBlock();
    out.assign(block->Data(), block->Data() + block->Length());
  });
  copy->fail_at_call = copy->calls;
  EXPECT_RUNTIME_ERROR(ctx(), filter->NextBlock(), kMalformed);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    std::vector<uint8_t> rest = ReadAllBlocks(*filter);
    out.insert(out.end(), rest.begin(), rest.end());
  });
  EXPECT_EQ(out, bytes);
}

TEST_F(StreamFilterTest, UpstreamErrorsPassThroughAndRewindRecovers) {
  const std::vector<uint8_t> bytes = Sequence(9000);
  auto* memory = NewAccounted<testing::MemoryProvider>(ctx(), ctx(), bytes,
                                                       std::vector<size_t>{1000});
  ProviderHandle filter(ctx(), memory);
  EXPECT_NO_ENGINE_ERROR(ctx(), WrapProvider<CopyFilter>(ctx(), filter, size_t{4096}));
  memory->FailFetch(3, RuntimeError(kCancelled));
  EXPECT_RUNTIME_ERROR(ctx(), ReadAllBlocks(*filter), kCancelled);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    filter->Rewind();
    EXPECT_EQ(ReadAllBlocks(*filter), bytes);
  });
}

TEST_F(StreamFilterTest, MemorySizeCountsUpstreamInputAndOwnRecord) {
  ProviderHandle filter = MakeCopy(Sequence(100));
  const size_t before = filter->MemorySize();
  EXPECT_EQ(before, sizeof(CopyFilter) + sizeof(testing::MemoryProvider));
  EXPECT_NO_ENGINE_ERROR(ctx(), filter->NextBlock());
  // The input block is held while decoding goes on.
  EXPECT_EQ(filter->MemorySize(), before + sizeof(ViewBlock));
}

TEST_F(StreamFilterTest, BlocksAreReleasedWithTheirHandles) {
  const uint64_t before = ctx().Accountant().BytesInUse();
  {
    ProviderHandle filter = MakeCopy(Sequence(50000), 4096, {100});
    EXPECT_NO_ENGINE_ERROR(ctx(), ReadAllBlocks(*filter));
  }
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
}

TEST_F(StreamFilterTest, OutOfMemoryForABlockIsCodeZero) {
  ProviderHandle filter = MakeCopy(Sequence(100));
  engine.heap.FailAlways(true);
  EXPECT_RUNTIME_ERROR(ctx(), filter->NextBlock(), kOutOfMemory);
  engine.heap.FailAlways(false);
  EXPECT_NO_ENGINE_ERROR(ctx(), EXPECT_EQ(ReadAllBlocks(*filter), Sequence(100)));
}

}  // namespace
}  // namespace scryva
