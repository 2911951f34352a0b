#include "raster/sampling_weights.h"

#include <gtest/gtest.h>

#include <vector>

namespace scryva {
namespace {

TEST(SamplingWeightsTest, SubdivisionCountsAreEvenFromTwoToThirtyTwo) {
  const std::pair<Fixed, int32_t> cases[] = {
      {kFixedHalf, 16},       {1311, 2},  // 0.02
      {6554, 4},              // 0.1: 3.2 rounds to 3, then to even
      {3 * kFixedHalf, 32},   {kFixedOne, 32}, {0, 2}, {-kFixedOne, 2},
      {kFixedOne - 1, 32},
  };
  for (const auto& [t, n] : cases) EXPECT_EQ(SubdivisionCount(t), n) << t;
}

TEST(SamplingWeightsTest, WeightsAreScaledToSumToOne) {
  std::vector<Fixed> weights{kFixedOne, kFixedOne, 2 * kFixedOne, 7};
  Fixed sum = 4 * kFixedOne;
  // Only the weights from the first to the last index change.
  NormalizeWeights(weights, sum, 0, 2);
  EXPECT_EQ(weights, (std::vector<Fixed>{kFixedOne / 4, kFixedOne / 4, kFixedHalf, 7}));
  EXPECT_EQ(sum, kFixedOne);
  // A sum of 0 or of one leaves everything alone.
  std::vector<Fixed> unchanged{3, 5};
  Fixed zero = 0;
  NormalizeWeights(unchanged, zero, 0, 1);
  Fixed one = kFixedOne;
  NormalizeWeights(unchanged, one, 0, 1);
  EXPECT_EQ(unchanged, (std::vector<Fixed>{3, 5}));
  EXPECT_EQ(one, kFixedOne);
}

}  // namespace
}  // namespace scryva
