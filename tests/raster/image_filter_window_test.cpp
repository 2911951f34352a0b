#include "raster/image_filter_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace scryva {
namespace {

uint32_t NextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Four weights summing to 2048 with the given spread of negative lobes: the largest sum of
// |weights| a row may have is `limit`.
void RandomWeights(uint32_t& state, int32_t limit, int16_t* out) {
  for (;;) {
    int32_t sum = 0, abs_sum = 0;
    for (int32_t j = 0; j < 3; ++j) {
      out[j] = static_cast<int16_t>(static_cast<int32_t>(NextRandom(state) % 3001) - 800);
      sum += out[j];
      abs_sum += std::abs(out[j]);
    }
    out[3] = static_cast<int16_t>(2048 - sum);
    abs_sum += std::abs(out[3]);
    if (abs_sum <= limit) return;
  }
}

TEST(ImageFilterWindowTest, LanesEqualTheScalarWindow) {
  if (!kHasWindowLanes) GTEST_SKIP() << "no lane version in this build";
  // Weight rows up to the largest that 32-bit sums allow, samples anywhere in 0..255 and the
  // extremes (every window all 0 or all 255 against negative lobes drives the clamp).
  int32_t limit = 2048;
  while (WindowSumsFit32(limit + 1)) ++limit;
  uint32_t state = 12345;
  for (const int32_t channels : {3, 4}) {
    for (int32_t trial = 0; trial < 4000; ++trial) {
      const int64_t row_bytes = 4 * channels + 4 + trial % 7;
      std::vector<uint8_t> window(static_cast<size_t>(row_bytes * 3 + 16));
      const int32_t pattern = trial % 4;
      for (size_t k = 0; k < window.size(); ++k) {
        const uint32_t r = NextRandom(state);
        window[k] = pattern == 0   ? 0
                    : pattern == 1 ? 255
                    : pattern == 2 ? static_cast<uint8_t>(r & 1 ? 255 : 0)
                                   : static_cast<uint8_t>(r);
      }
      int16_t wx[4], wy[4];
      RandomWeights(state, trial % 2 == 0 ? limit : 2400, wx);
      RandomWeights(state, trial % 3 == 0 ? limit : 2400, wy);
      uint8_t lanes[4] = {1, 2, 3, 4}, scalar[4] = {1, 2, 3, 4};
      FilterWindow4x4Lanes(window.data(), row_bytes, channels, wx, wy, lanes);
      if (channels == 3) {
        FilterWindow<4, 3, int32_t>(window.data(), row_bytes, 4, 3, wx, wy, scalar);
      } else {
        FilterWindow<4, 4, int32_t>(window.data(), row_bytes, 4, 4, wx, wy, scalar);
      }
      ASSERT_EQ(std::vector<uint8_t>(lanes, lanes + 4), std::vector<uint8_t>(scalar, scalar + 4))
          << "channels " << channels << ", trial " << trial;
      // The 32-bit sum equals the 64-bit one the plain path forms.
      uint8_t wide[4] = {1, 2, 3, 4};
      if (channels == 3) {
        FilterWindow<4, 3, int64_t>(window.data(), row_bytes, 4, 3, wx, wy, wide);
      } else {
        FilterWindow<4, 4, int64_t>(window.data(), row_bytes, 4, 4, wx, wy, wide);
      }
      ASSERT_EQ(std::vector<uint8_t>(wide, wide + 4), std::vector<uint8_t>(scalar, scalar + 4));
    }
  }
}

TEST(ImageFilterWindowTest, OnlyThreeAndFourChannelsAreSummedInLanes) {
  const std::vector<uint8_t> window(64, 200);
  const int16_t weights[4] = {0, 2048, 0, 0};
  uint8_t out[4] = {7, 7, 7, 7};
  for (const int32_t channels : {1, 2, 5}) {
    FilterWindow4x4Lanes(window.data(), 16, channels, weights, weights, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(4, 7));
  }
}

}  // namespace
}  // namespace scryva
