#include "runtime/eviction_score.h"

#include <gtest/gtest.h>

namespace scryva {
namespace {

TEST(EvictionScoreTest, AgeWeightApproximatesThirtyTwoLogTwo) {
  struct Case {
    uint32_t age;
    uint32_t weight;
  };
  // 32 n + m: n the bit length of the age, m that of the age without its top bit.
  const Case cases[] = {{0, 32},  {1, 32},  {2, 64},   {3, 65},        {4, 96},
                        {5, 97},  {7, 98},  {8, 128},  {1000, 32 * 10 + 9},
                        {0xFFFFFFFF, 32 * 32 + 31}};
  for (const Case& c : cases) EXPECT_EQ(EvictionAgeWeight(c.age), c.weight) << c.age;
}

TEST(EvictionScoreTest, ScoreIsLoadTimeOverCostAndAge) {
  EXPECT_FLOAT_EQ(DefaultEvictionScore(6400, 1, 0), 200.0f);
  EXPECT_FLOAT_EQ(DefaultEvictionScore(6400, 1, 1), 200.0f);
  EXPECT_FLOAT_EQ(DefaultEvictionScore(6400, 1, 2), 100.0f);
  EXPECT_FLOAT_EQ(DefaultEvictionScore(6500, 1, 3), 100.0f);
  EXPECT_FLOAT_EQ(DefaultEvictionScore(6400, 0, 2), DefaultEvictionScore(6400, 1, 2));
  EXPECT_FLOAT_EQ(DefaultEvictionScore(6400, 100, 2), 1.0f);
  // Slow to make, small and young scores high; a large load time does not overflow.
  EXPECT_GT(DefaultEvictionScore(1000, 10, 1), DefaultEvictionScore(1000, 100, 1));
  EXPECT_GT(DefaultEvictionScore(1000, 10, 1), DefaultEvictionScore(1000, 10, 100));
  EXPECT_GT(DefaultEvictionScore(UINT64_MAX, 1, 0), 1e17f);
}

}  // namespace
}  // namespace scryva
