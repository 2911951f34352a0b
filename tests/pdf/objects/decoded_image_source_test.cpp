#include "pdf/objects/decoded_image_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pdf/io/split_provider.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

class DecodedImageSourceTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  ProviderHandle Data(const std::string& bytes, size_t block = 4096) {
    return MakeCounted<testing::SplitProvider>(ctx(), ctx(), testing::Bytes(bytes),
                                               std::vector<size_t>{block});
  }
  testing::TestEngine engine;
};

TEST_F(DecodedImageSourceTest, RowsComeInOrderAcrossBlockBoundaries) {
  RunInEngine(ctx(), [&] {
    // 3 pixels of 2 components at 4 bits: 24 bits, 3 bytes a row.
    DecodedImageSource source(ctx(), {3, 4, 4, 2}, Data("abcdefghijkl", 5));
    EXPECT_EQ(source.RowBytes(), 3u);
    EXPECT_EQ(source.Bounds().height, 4);
    for (const char* expected : {"abc", "def", "ghi", "jkl"}) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.NextRow()), 3), expected);
    }
  });
}

TEST_F(DecodedImageSourceTest, AShortRowIsPaddedOnceThenTheDataIsMalformed) {
  RunInEngine(ctx(), [&] {
    DecodedImageSource source(ctx(), {4, 3, 8, 1}, Data("abcdef"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.NextRow()), 4), "abcd");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.NextRow()), 4),
              std::string("ef\0\0", 4));
    EXPECT_RUNTIME_ERROR(ctx(), source.NextRow(), kMalformed);
  });
}

TEST_F(DecodedImageSourceTest, EveryRowChargesTheWorkBudget) {
  RunInEngine(ctx(), [&] {
    DecodedImageSource source(ctx(), {1, 2, 8, 1}, Data("ab"));
    const int32_t before = ctx().Scheduler().WorkBudget();
    source.NextRow();
    EXPECT_EQ(before - ctx().Scheduler().WorkBudget(), DecodedImageSource::kRowWork);
  });
}

TEST_F(DecodedImageSourceTest, NewBoundsChangeTheRowSize) {
  RunInEngine(ctx(), [&] {
    DecodedImageSource source(ctx(), {16, 1, 1, 1}, Data("abcdef"));
    EXPECT_EQ(source.RowBytes(), 2u);
    source.SetBounds({0, 0, 17, 1});
    EXPECT_EQ(source.RowBytes(), 3u);
    EXPECT_EQ(source.Bounds().width, 17);
  });
}

TEST_F(DecodedImageSourceTest, RowSizesAreComputedInSixtyFourBitsAndCapped) {
  struct Case {
    int64_t width;
    int64_t bits;
    int64_t bytes;  // -1: refused
  };
  const Case cases[] = {
      {1, 1, 1},
      {7, 1, 1},
      {9, 1, 2},
      {1000, 24, 3000},
      // 2^31 - 1 pixels of 32 components at 16 bits: 2^40 bits would wrap 32-bit arithmetic.
      {INT32_MAX, 32 * 16, -1},
      {int64_t{1} << 29, 1, int64_t{1} << 26},
      {(int64_t{1} << 29) + 1, 1, -1},
      {0, 8, -1},
      {-5, 8, -1},
      {5, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    if (c.bytes < 0) {
      EXPECT_RUNTIME_ERROR(ctx(), ImageRowBytes(ctx(), c.width, c.bits), kMalformed);
    } else {
      RunInEngine(ctx(), [&] { EXPECT_EQ(ImageRowBytes(ctx(), c.width, c.bits), static_cast<size_t>(c.bytes)); });
    }
  }
  EXPECT_RUNTIME_ERROR(ctx(), DecodedImageSource(ctx(), {INT32_MAX, 1, 16, 32}, Data("")), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx(), DecodedImageSource(ctx(), {8, 1, 8, 0}, Data("")), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx(), DecodedImageSource(ctx(), {8, 1, -8, 1}, Data("")), kMalformed);
}

}  // namespace
}  // namespace scryva
