#include "raster/window_row_combine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/cpu_features.h"

namespace scryva {
namespace {

using Combine = void (*)(const int32_t* const*, const int16_t*, int32_t, int64_t, int64_t,
                         uint8_t*);

struct Rows {
  std::vector<std::vector<int32_t>> values;
  std::vector<const int32_t*> pointers;
};

// `taps` rows of exactly `end` sums (a read past one shows under the address checker), spread
// over [-bound, bound] with both extremes.
Rows MakeRows(int32_t taps, int64_t end, int32_t bound) {
  Rows rows;
  uint32_t seed = static_cast<uint32_t>(taps * 977 + end);
  for (int32_t i = 0; i < taps; ++i) {
    std::vector<int32_t> row(static_cast<size_t>(end));
    for (int64_t k = 0; k < end; ++k) {
      seed = seed * 1103515245 + 12345;
      const int64_t spread = int64_t{seed >> 1} % (2 * int64_t{bound} + 1) - bound;
      row[static_cast<size_t>(k)] = k % 11 == 0   ? bound
                                    : k % 13 == 0 ? -bound
                                                  : static_cast<int32_t>(spread);
    }
    rows.values.push_back(std::move(row));
  }
  for (const auto& row : rows.values) rows.pointers.push_back(row.data());
  return rows;
}

// Each lane version against the scalar twin, from starts inside the rows to ends around the
// loops' widths; bytes outside [begin, end) keep what they held.
void ExpectTwins(const Rows& rows, const std::vector<int16_t>& weights, int64_t begin, int64_t end,
                 const std::vector<Combine>& fast, const char* what) {
  const int32_t taps = static_cast<int32_t>(rows.pointers.size());
  std::vector<uint8_t> scalar(static_cast<size_t>(end) + 1, 0xA5);
  CombineWindowRowsScalar(rows.pointers.data(), weights.data(), taps, begin, end, scalar.data());
  for (size_t f = 0; f < fast.size(); ++f) {
    std::vector<uint8_t> lanes(static_cast<size_t>(end) + 1, 0xA5);
    fast[f](rows.pointers.data(), weights.data(), taps, begin, end, lanes.data());
    ASSERT_EQ(lanes, scalar) << what << " version " << f << " taps " << taps << " " << begin << ".."
                             << end;
  }
  EXPECT_EQ(scalar.back(), 0xA5);
  if (begin > 0) {
    EXPECT_EQ(scalar.front(), 0xA5);
  }
}

TEST(WindowRowCombineTest, LanesWithin32BitsMatchTheScalarTwin) {
  // Rows of a table whose sums fit 32 bits: |weights| add up to 2552 per row, so a row
  // filtered across stays within 2552 * 255 and every sum within 2^31 - 2^21.
  const std::vector<int16_t> weights = {-150, 1100, 1200, -102, 0, 0, 0, 0};
  std::vector<Combine> fast = {CombineWindowRowsSse2, CombineWindowRows};
  if (CpuHasAvx2()) fast.push_back(CombineWindowRowsAvx2);
  for (int32_t taps = 1; taps <= 4; ++taps) {
    for (const int64_t begin : {0, 5}) {
      for (const int64_t end : {5, 8, 16, 23, 40, 67}) {
        ExpectTwins(MakeRows(taps, end, 2552 * 255), weights, begin, end, fast, "32-bit");
      }
    }
  }
}

TEST(WindowRowCombineTest, RoundingAndClampEdges) {
  // One row at weight 1.0: the sum is 2048 h, so h = 2048 m - 1024 lies exactly half-way
  // between m - 1 and m (rounds up to m) and one less rounds down; below 0 and above 255
  // clamp. Every lane version, the wide ones included.
  std::vector<int32_t> row;
  for (int32_t m = -3; m <= 259; ++m) {
    for (const int32_t d : {-1, 0, 1}) row.push_back(2048 * m - 1024 + d);
  }
  const std::vector<const int32_t*> rows = {row.data()};
  const std::vector<int16_t> weights = {2048};
  const int64_t end = static_cast<int64_t>(row.size());
  std::vector<uint8_t> expected;
  for (int32_t m = -3; m <= 259; ++m) {
    for (const int32_t d : {-1, 0, 1}) {
      const int32_t rounded = d < 0 ? m - 1 : m;
      expected.push_back(static_cast<uint8_t>(std::clamp(rounded, 0, 255)));
    }
  }
  std::vector<Combine> all = {CombineWindowRowsScalar, CombineWindowRowsSse2, CombineWindowRows,
                              CombineWideWindowRowsSse2, CombineWideWindowRows};
  if (CpuHasAvx2()) {
    all.push_back(CombineWindowRowsAvx2);
    all.push_back(CombineWideWindowRowsAvx2);
  }
  for (size_t f = 0; f < all.size(); ++f) {
    std::vector<uint8_t> out(static_cast<size_t>(end));
    all[f](rows.data(), weights.data(), 1, 0, end, out.data());
    EXPECT_EQ(out, expected) << "version " << f;
  }
}

TEST(WindowRowCombineTest, WideLanesMatchTheScalarTwinBeyond32Bits) {
  // The int16 extremes over sums near 2^30: the products need 46 bits and their totals more
  // than 32, which the doubles hold exactly.
  const std::vector<int16_t> weights = {32767, -32768, 20000, -5, 1, -17000, 2048, 9};
  std::vector<Combine> fast = {CombineWideWindowRowsSse2, CombineWideWindowRows};
  if (CpuHasAvx2()) fast.push_back(CombineWideWindowRowsAvx2);
  for (int32_t taps = 1; taps <= 8; ++taps) {
    for (const int64_t begin : {0, 3}) {
      for (const int64_t end : {3, 8, 16, 21, 67}) {
        for (const int32_t bound : {1 << 30, 700000, 3000}) {
          ExpectTwins(MakeRows(taps, end, bound), weights, begin, end, fast, "wide");
        }
      }
    }
  }
}

}  // namespace
}  // namespace scryva
