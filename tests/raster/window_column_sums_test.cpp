#include "raster/window_column_sums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace scryva {
namespace {

// Windows of one to seven rows (odd ones pair the last row with itself) with weights of both
// signs up to the int16 extremes, over bytes up to 255, from a start inside the row to ends
// around the 16-byte loop's: the fast sums equal the scalar twin's, and positions outside
// [begin, end) keep what they held.
TEST(WindowColumnSumsTest, FastLoopMatchesTheScalarTwin) {
  const std::vector<int16_t> weights = {2048, -512, 32767, -32768, 700, 1, -3};
  for (int32_t taps = 1; taps <= 7; ++taps) {
    for (const int64_t begin : {0, 3}) {
      for (const int64_t end : {3, 16, 19, 35, 64, 70}) {
        std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(taps));
        std::vector<const uint8_t*> pointers;
        for (int32_t i = 0; i < taps; ++i) {
          // Exactly `end` bytes: a read past a row shows under the address checker.
          rows[static_cast<size_t>(i)].resize(static_cast<size_t>(end));
          for (int64_t k = 0; k < end; ++k) {
            rows[static_cast<size_t>(i)][static_cast<size_t>(k)] =
                k % 7 == 0 ? 255 : static_cast<uint8_t>(k * 31 + i * 57);
          }
          pointers.push_back(rows[static_cast<size_t>(i)].data());
        }
        std::vector<int32_t> fast(static_cast<size_t>(end) + 1, -7), scalar(fast);
        SumWindowColumns(pointers.data(), weights.data(), taps, begin, end, fast.data());
        SumWindowColumnsScalar(pointers.data(), weights.data(), taps, begin, end, scalar.data());
        ASSERT_EQ(fast, scalar) << taps << " " << begin << " " << end;
        EXPECT_EQ(fast.back(), -7);
        if (begin > 0) {
          EXPECT_EQ(fast[0], -7);
        }
      }
    }
  }
}

}  // namespace
}  // namespace scryva
