// The 257-entry colour table of axial and radial shadings: which entry a parameter reads.

#include "content/shading/shading_color_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace scryva {
namespace {

Fixed F(double v) { return static_cast<Fixed>(v * kFixedOne); }

TEST(ShadingColorTableTest, ParameterPicksTheNearestEntryClampedToTheDomain) {
  struct Case {
    double t0, t1, t;
    int32_t index;
  };
  const Case cases[] = {
      {0, 1, 0, 0},
      {0, 1, 1, 256},
      {0, 1, 0.5, 128},
      {0, 1, 0.5 + 0.4 / 256, 128},
      {0, 1, 0.5 + 0.6 / 256, 129},
      // Beyond both ends: the end entries.
      {0, 1, -3, 0},
      {0, 1, 7, 256},
      // t0 > t1: entry 0 is still t0.
      {1, 0, 1, 0},
      {1, 0, 0, 256},
      {1, 0, 0.25, 192},
      {1, 0, 5, 0},
      {1, 0, -5, 256},
      // Domains of 128 and more: (t - t0) x 256 no longer fits 32 bits.
      {0, 200, 150, 192},
      {-300, 300, 0, 128},
      {-300, 300, 299, 256},
      // A Domain of one point reads entry 0.
      {2, 2, 2, 0},
      {2, 2, 9, 0},
  };
  std::vector<uint8_t> bytes(257);
  for (const Case& c : cases) {
    const ShadingColorTable table(F(c.t0), F(c.t1), 1, bytes.data());
    EXPECT_EQ(table.IndexOf(F(c.t)), c.index) << c.t0 << " " << c.t1 << " " << c.t;
  }
}

TEST(ShadingColorTableTest, IndexFromAnyHintAgreesWithIndexOf) {
  // Every entry boundary, from every hint that is near or far, for tables running either way
  // over small, odd and huge domains, with t inside and beyond them.
  const Fixed ends[][2] = {{0, kFixedOne},
                           {kFixedOne, 0},
                           {F(-300), F(300)},
                           {F(300), F(-300)},
                           {F(0.25), F(0.2500305)},
                           {7, 1000},
                           {INT32_MIN, INT32_MAX},
                           {INT32_MAX, INT32_MIN + 1},
                           {5, 5}};
  std::vector<uint8_t> bytes(257);
  for (const auto& e : ends) {
    const ShadingColorTable table(e[0], e[1], 1, bytes.data());
    const int64_t low = std::min(e[0], e[1]);
    const int64_t span = int64_t{std::max(e[0], e[1])} - low;
    std::vector<Fixed> probes = {INT32_MIN, INT32_MAX, e[0], e[1]};
    for (int64_t k = 0; k <= 4 * 257; ++k) {
      const int64_t at = low + span * k / (4 * 257);
      for (int64_t d = -2; d <= 2; ++d) {
        probes.push_back(static_cast<Fixed>(std::clamp<int64_t>(at + d, INT32_MIN, INT32_MAX)));
      }
    }
    for (const Fixed t : probes) {
      const int32_t expected = table.IndexOf(t);
      for (const int32_t hint : {0, 1, expected > 0 ? expected - 1 : 0, expected,
                                 std::min(expected + 1, 256), 128, 255, 256}) {
        ASSERT_EQ(table.IndexFrom(t, hint), expected) << e[0] << " " << e[1] << " " << t;
      }
    }
  }
}

TEST(ShadingColorTableTest, LookupCopiesTheEntryWithTheByteStep) {
  std::vector<uint8_t> bytes(257 * 2);
  for (int i = 0; i < 257; ++i) {
    bytes[i * 2] = static_cast<uint8_t>(i & 0xFF);
    bytes[i * 2 + 1] = static_cast<uint8_t>(i >> 8);
  }
  const ShadingColorTable table(0, kFixedOne, 2, bytes.data());
  uint8_t out[4] = {9, 9, 9, 9};
  table.Lookup(out, 2, kFixedOne);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(out[3], 9);
}

}  // namespace
}  // namespace scryva
