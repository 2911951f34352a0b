#include "raster/stroke_params.h"

#include <gtest/gtest.h>

#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(StrokeParamsTest, DefaultsAndCopiesOwnTheirDashArray) {
  testing::TestEngine engine;
  StrokeParams params(engine.Context());
  EXPECT_EQ(params.line_width, kFixedOne);
  EXPECT_EQ(params.miter_limit, 0xA0000);
  EXPECT_EQ(params.line_join, kJoinMiter);
  EXPECT_EQ(params.line_cap, kCapButt);
  EXPECT_EQ(params.dash_count, 0);
  // Ten lengths: beyond the eight kept inline.
  params.dash_lengths.Resize(10);
  int32_t* lengths = params.dash_lengths.Data();
  ASSERT_NE(lengths, nullptr);
  for (int i = 0; i < 10; ++i) lengths[i] = (i + 1) * kFixedOne;
  params.dash_count = 10;
  StrokeParams copy = params;
  lengths[3] = 0;
  const int32_t* copied = copy.dash_lengths.Data();
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copy.dash_lengths.Count(), 10u);
  EXPECT_EQ(copied[3], 4 * kFixedOne);
  EXPECT_EQ(copied[9], 10 * kFixedOne);
  StrokeParams assigned(engine.Context());
  assigned = copy;
  copy.dash_lengths.Resize(0);
  const int32_t* kept = assigned.dash_lengths.Data();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept[9], 10 * kFixedOne);
}

}  // namespace
}  // namespace scryva
