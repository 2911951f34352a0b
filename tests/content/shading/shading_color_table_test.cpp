// The 257-entry colour table of axial and radial shadings: which entry a parameter reads.

#include "content/shading/shading_color_state.h"

#include <gtest/gtest.h>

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
