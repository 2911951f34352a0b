#include "raster/coverage_row_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace scryva {
namespace {

// Rows of counts as tiles leave them: runs of empty and full pixels between partial ones, at
// lengths around the 4- and 8-wide steps and from unaligned starts.
std::vector<int32_t> CountRow(int32_t full, uint32_t seed, int32_t n) {
  std::vector<int32_t> counts;
  uint32_t state = seed;
  while (static_cast<int32_t>(counts.size()) < n) {
    state = state * 1664525u + 1013904223u;
    const int32_t run = 1 + static_cast<int32_t>((state >> 8) % 13);
    const uint32_t kind = (state >> 20) % 3;
    for (int32_t i = 0; i < run; ++i) {
      state = state * 1664525u + 1013904223u;
      counts.push_back(kind == 0 ? 0 : kind == 1 ? full : static_cast<int32_t>((state >> 9) % (full + 1)));
    }
  }
  counts.resize(static_cast<size_t>(n));
  return counts;
}

TEST(CoverageRowScanTest, SweepMatchesThePlainOneAndClearsTheCounts) {
  for (int32_t width : {0, 1, 3, 4, 5, 8, 31, 64, 301}) {
    std::vector<int32_t> cells[2];
    std::vector<int32_t> whole[2];
    std::vector<int32_t> out[2];
    for (int n = 0; n < 2; ++n) {
      uint32_t state = 7u + static_cast<uint32_t>(width);
      for (int32_t i = 0; i < width + 2; ++i) {
        state = state * 1664525u + 1013904223u;
        cells[n].push_back(static_cast<int32_t>((state >> 8) % 512) - 256);
        whole[n].push_back(static_cast<int32_t>((state >> 20) % 64) - 32);
      }
      out[n].assign(static_cast<size_t>(width) + 1, -7);
    }
    SweepCellRow(cells[0].data(), whole[0].data(), width, out[0].data());
    SweepCellRowPlain(cells[1].data(), whole[1].data(), width, out[1].data());
    EXPECT_EQ(out[0], out[1]) << "width " << width;
    EXPECT_EQ(out[0][static_cast<size_t>(width)], -7);
    const std::vector<int32_t> zeros(static_cast<size_t>(width) + 2, 0);
    EXPECT_EQ(cells[0], zeros);
    EXPECT_EQ(whole[0], zeros);
  }
}

TEST(CoverageRowScanTest, RunScansMatchThePlainOnes) {
  for (int32_t shift : {0, 4}) {
    const int32_t full = 256 >> shift;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      const std::vector<int32_t> counts = CountRow(full, seed, 90);
      for (int32_t from = 0; from < 90; ++from) {
        for (int32_t limit : {from, from + 1, from + 7, from + 8, from + 9, 90}) {
          if (limit > 90) continue;
          for (int32_t value : {0, full}) {
            EXPECT_EQ(UniformRunEnd(counts.data(), from, limit, value),
                      UniformRunEndPlain(counts.data(), from, limit, value))
                << "seed " << seed << " from " << from << " limit " << limit;
          }
          const int32_t n = limit - from;
          std::vector<uint8_t> fast(static_cast<size_t>(n) + 1, 9);
          std::vector<uint8_t> plain(static_cast<size_t>(n) + 1, 9);
          const int32_t a = PartialRunBytes(counts.data() + from, n, full, shift, fast.data());
          const int32_t b =
              PartialRunBytesPlain(counts.data() + from, n, full, shift, plain.data());
          EXPECT_EQ(a, b) << "seed " << seed << " from " << from << " n " << n;
          EXPECT_EQ(fast, plain) << "seed " << seed << " from " << from << " n " << n;
        }
      }
    }
  }
}

}  // namespace
}  // namespace scryva
