#include "raster/coverage_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace scryva {
namespace {

// Every count either grid can hold, at every length around the 16-byte steps and from
// unaligned starts: the SSE2 loop and its plain twin give the same bytes, full coverage 255.
TEST(CoverageBytesTest, FastLoopMatchesThePlainOne) {
  for (int32_t shift : {0, 4}) {
    const int32_t full = 256 >> shift;
    std::vector<int32_t> counts;
    for (int32_t i = 0; i < 600; ++i) counts.push_back((i * 37 + i / 5) % (full + 1));
    for (int32_t offset : {0, 1, 3}) {
      for (int32_t n : {0, 1, 15, 16, 17, 31, 32, 33, 100, 597}) {
        std::vector<uint8_t> fast(static_cast<size_t>(n) + 1, 7);
        std::vector<uint8_t> plain(static_cast<size_t>(n) + 1, 7);
        CellCountsToBytes(counts.data() + offset, n, shift, fast.data());
        CellCountsToBytesPlain(counts.data() + offset, n, shift, plain.data());
        EXPECT_EQ(fast, plain) << "shift " << shift << " n " << n << " offset " << offset;
        EXPECT_EQ(fast[static_cast<size_t>(n)], 7);
      }
    }
    uint8_t byte = 0;
    const int32_t full_count = full;
    CellCountsToBytes(&full_count, 1, shift, &byte);
    EXPECT_EQ(byte, 255);
  }
}

}  // namespace
}  // namespace scryva
