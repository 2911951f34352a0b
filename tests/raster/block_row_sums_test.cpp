#include "raster/block_row_sums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace scryva {
namespace {

constexpr BlockRowSumsLoop kShufflingLoops[] = {BlockRowSumsLoop::kSsse3,
                                                BlockRowSumsLoop::kAvx2};

// The totals of a block summed pixel by pixel, as the averages are defined.
std::vector<uint16_t> PlainTotals(const std::vector<std::vector<uint8_t>>& rows, int64_t width,
                                  int32_t channels, int32_t level) {
  const int32_t lanes = BlockSumLanes(channels);
  const int64_t block = int64_t{1} << level;
  const int64_t blocks = (width + block - 1) / block;
  std::vector<uint16_t> totals(static_cast<size_t>(blocks * lanes));
  for (const std::vector<uint8_t>& row : rows) {
    for (int64_t x = 0; x < width; ++x) {
      for (int32_t k = 0; k < channels; ++k) {
        totals[static_cast<size_t>(x / block * lanes + k)] +=
            row[static_cast<size_t>(x * channels + k)];
      }
    }
  }
  return totals;
}

// Every loop, over one to four channels at every level it serves and widths around its units'
// ends (with partial blocks at the right), sums a block's rows to the plain totals: the first
// row restarts the totals left by an earlier block, the rows after add to them, bytes of 255
// reach the largest totals, and nothing past the row's blocks is written.
TEST(BlockRowSumsTest, EveryLoopSumsBlocksToThePlainTotals) {
  // The loops this machine must run, so that the test checks them and not only the scalar one.
  ASSERT_TRUE(BlockRowSumsLoopAvailable(BlockRowSumsLoop::kSsse3, 3, 2));
  int32_t checked = 0;
  for (const BlockRowSumsLoop loop :
       {BlockRowSumsLoop::kScalar, BlockRowSumsLoop::kSsse3, BlockRowSumsLoop::kAvx2}) {
    for (int32_t channels = 1; channels <= 4; ++channels) {
      for (int32_t level = 1; level <= 4; ++level) {
        if (!BlockRowSumsLoopAvailable(loop, channels, level)) continue;
        for (const int64_t width : {1, 2, 3, 5, 8, 15, 16, 17, 31, 33, 64, 100, 257}) {
          SCOPED_TRACE(::testing::Message() << "loop " << static_cast<int>(loop) << " channels "
                                            << channels << " level " << level << " width "
                                            << width);
          const int64_t block = int64_t{1} << level;
          std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(block));
          for (size_t y = 0; y < rows.size(); ++y) {
            rows[y].resize(static_cast<size_t>(width * channels));
            for (size_t i = 0; i < rows[y].size(); ++i) {
              rows[y][i] = (i + y) % 3 == 0 ? 255 : static_cast<uint8_t>(i * 29 + y * 113);
            }
          }
          const std::vector<uint16_t> expected = PlainTotals(rows, width, channels, level);
          std::vector<uint16_t> sums(expected.size() + 16, 0xBEEF);
          for (size_t y = 0; y < rows.size(); ++y) {
            AddBlockRowSums(loop, sums.data(), rows[y].data(), width, channels, level, y == 0);
          }
          EXPECT_EQ(std::vector<uint16_t>(sums.begin(), sums.begin() + expected.size()),
                    expected);
          for (size_t i = expected.size(); i < sums.size(); ++i) ASSERT_EQ(sums[i], 0xBEEF);
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
}

// The shuffling loops serve exactly the channels and levels whose block of one channel fits a
// 16-byte load; others are left to the column sums.
TEST(BlockRowSumsTest, ShufflingLoopsServeBlocksThatFitOneLoad) {
  for (const BlockRowSumsLoop loop : kShufflingLoops) {
    if (!BlockRowSumsLoopAvailable(loop, 1, 1)) continue;
    EXPECT_TRUE(BlockRowSumsLoopAvailable(loop, 1, 4));
    EXPECT_TRUE(BlockRowSumsLoopAvailable(loop, 2, 3));
    EXPECT_FALSE(BlockRowSumsLoopAvailable(loop, 2, 4));
    EXPECT_TRUE(BlockRowSumsLoopAvailable(loop, 3, 2));
    EXPECT_FALSE(BlockRowSumsLoopAvailable(loop, 3, 3));
    EXPECT_FALSE(BlockRowSumsLoopAvailable(loop, 4, 3));
    EXPECT_FALSE(BlockRowSumsLoopAvailable(loop, 5, 1));
    EXPECT_FALSE(BlockRowSumsLoopAvailable(loop, 1, 5));
  }
  EXPECT_FALSE(BlockRowSumsLoopAvailable(BlockRowSumsLoop::kScalar, 5, 1));
  EXPECT_FALSE(BlockRowSumsLoopAvailable(BlockRowSumsLoop::kScalar, 1, 0));
}

// Averages written eight totals at a time equal the scalar twin's for whole blocks (powers of
// two up to 256 samples of 255) and for partial ones (other counts), at block counts around
// the unit's end, and no byte past the blocks is written.
TEST(BlockRowSumsTest, AveragesEqualTheScalarTwinAndStayInside) {
  for (int32_t channels = 1; channels <= 4; ++channels) {
    const int32_t lanes = BlockSumLanes(channels);
    for (const uint32_t count : {2u, 4u, 16u, 64u, 256u, 3u, 12u, 255u}) {
      for (const int64_t blocks : {0, 1, 2, 3, 7, 8, 9, 17}) {
        std::vector<uint16_t> sums(static_cast<size_t>(blocks * lanes));
        for (size_t i = 0; i < sums.size(); ++i) {
          sums[i] = static_cast<uint16_t>(i % 4 == 1 ? 255 * count : (i * 7919) % (255 * count));
        }
        std::vector<uint8_t> fast(static_cast<size_t>(blocks * channels) + 8, 0x5A);
        std::vector<uint8_t> scalar(fast);
        WriteBlockAverages(sums.data(), blocks, channels, count, fast.data());
        WriteBlockAveragesScalar(sums.data(), blocks, channels, count, scalar.data());
        ASSERT_EQ(fast, scalar) << channels << " " << count << " " << blocks;
        for (size_t i = static_cast<size_t>(blocks * channels); i < fast.size(); ++i) {
          ASSERT_EQ(fast[i], 0x5A);
        }
      }
    }
  }
}

}  // namespace
}  // namespace scryva
