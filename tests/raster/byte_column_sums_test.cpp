#include "raster/byte_column_sums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace scryva {
namespace {

// Rows of bytes up to 255 summed down columns, restarted at the first row of each block of
// 32 (the largest block averaged), at lengths around the 16-byte loop's end: the fast loop's
// totals equal its scalar twin's and the plain sums.
TEST(ByteColumnSumsTest, FastLoopMatchesTheScalarTwinAndThePlainSums) {
  for (const int64_t count : {0, 1, 15, 16, 17, 33, 100}) {
    std::vector<uint16_t> fast(static_cast<size_t>(count) + 1, 7), scalar(fast), plain(fast);
    std::vector<uint8_t> row(static_cast<size_t>(count) + 1);
    for (int32_t y = 0; y < 64; ++y) {
      for (size_t i = 0; i < row.size(); ++i) {
        row[i] = y % 5 == 0 ? 255 : static_cast<uint8_t>(i * 13 + static_cast<size_t>(y) * 71);
      }
      const bool restart = y % 32 == 0;
      AddBytesToColumnSums(fast.data(), row.data(), count, restart);
      AddBytesToColumnSumsScalar(scalar.data(), row.data(), count, restart);
      for (int64_t i = 0; i < count; ++i) {
        uint16_t& sum = plain[static_cast<size_t>(i)];
        sum = static_cast<uint16_t>((restart ? 0 : sum) + row[static_cast<size_t>(i)]);
      }
      ASSERT_EQ(fast, scalar) << count << " " << y;
      ASSERT_EQ(fast, plain) << count << " " << y;
    }
    // The total past the count is never touched.
    EXPECT_EQ(fast.back(), 7);
  }
}

}  // namespace
}  // namespace scryva

namespace scryva {
namespace {

// Halving steps at offsets of one to several pixels of one, three and four channels (shorter
// and longer than the 8-total loop), over counts around that loop's end: the fast totals
// equal the scalar twin's and the totals as they were before the call, and nothing past the
// count changes.
TEST(ByteColumnSumsTest, OffsetSumsReadTheTotalsFromBeforeTheCall) {
  for (const int64_t offset : {1, 3, 4, 6, 8, 12, 24}) {
    for (const int64_t count : {0, 1, 7, 8, 9, 16, 33}) {
      std::vector<uint16_t> before(static_cast<size_t>(count + offset) + 2);
      for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint16_t>(i * 977 + 5);
      std::vector<uint16_t> fast(before), scalar(before), plain(before);
      AddOffsetColumnSums(fast.data(), count, offset);
      AddOffsetColumnSumsScalar(scalar.data(), count, offset);
      for (int64_t i = 0; i < count; ++i) {
        plain[static_cast<size_t>(i)] = static_cast<uint16_t>(
            before[static_cast<size_t>(i)] + before[static_cast<size_t>(i + offset)]);
      }
      ASSERT_EQ(fast, scalar) << offset << " " << count;
      ASSERT_EQ(fast, plain) << offset << " " << count;
    }
  }
}

}  // namespace
}  // namespace scryva
