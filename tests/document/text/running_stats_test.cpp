// Running statistics of sizes and the fonts of a line.

#include <gtest/gtest.h>

#include "document/text/running_stats.h"

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536); }

TEST(RunningStatsTest, MeanAndSpreadOfThreeSamples) {
  RunningStats s;
  for (const double v : {10.0, 12.0, 14.0}) RunningStats::Merge(s, RunningStats::Sample(F(v), 1));
  EXPECT_EQ(s.count, 3);
  EXPECT_NEAR(s.mean, F(12), 4);
  EXPECT_NEAR(RunningStats::StdDev(s), F(2), 8);
  EXPECT_EQ(s.minimum, F(10));
  EXPECT_EQ(s.maximum, F(14));
}

TEST(RunningStatsTest, WideSamplesRescale) {
  RunningStats s = RunningStats::Sample(0, 1);
  RunningStats::Merge(s, RunningStats::Sample(F(200), 1));
  EXPECT_EQ(s.shift, 4);
  EXPECT_EQ(s.m2, F(1250));
  EXPECT_NEAR(RunningStats::StdDev(s) / 65536.0, 141.42, 0.05);
}

TEST(RunningStatsTest, MergePastTheCountLimitIsDropped) {
  RunningStats s = RunningStats::Sample(F(3), 0x7000);
  const RunningStats before = s;
  RunningStats::Merge(s, RunningStats::Sample(F(5), 0x1000));  // 32,768 in all
  EXPECT_EQ(s.count, before.count);
  EXPECT_EQ(s.mean, before.mean);
  RunningStats::Merge(s, RunningStats::Sample(F(5), 0xFFF));  // 32,767 fits
  EXPECT_EQ(s.count, 0x7FFF);
}

TEST(RunningStatsTest, EmptyRecordsHaveNoToleranceAndOverlapNothing) {
  const RunningStats empty;
  const RunningStats one = RunningStats::Sample(F(10), 1);
  EXPECT_EQ(RunningStats::Tolerance(empty, kFixedOne, kFixedOne), 0);
  EXPECT_FALSE(RunningStats::Overlaps(empty, one, kFixedOne, kFixedOne));
  EXPECT_FALSE(RunningStats::Overlaps(one, empty, kFixedOne, kFixedOne));
  EXPECT_FALSE(RunningStats::Accepts(empty, F(10), kFixedOne, kFixedOne));
}

TEST(RunningStatsTest, ToleranceShrinksWithTheCount) {
  // One sample: the whole mean x fraction; four samples: a sixteenth of it.
  EXPECT_EQ(RunningStats::Tolerance(RunningStats::Sample(F(16), 1), 0, kFixedOne), F(16));
  EXPECT_EQ(RunningStats::Tolerance(RunningStats::Sample(F(16), 4), 0, kFixedOne), F(1));
  const RunningStats a = RunningStats::Sample(F(10), 4);
  EXPECT_TRUE(RunningStats::Accepts(a, F(10.5), 0, kFixedOne));
  EXPECT_FALSE(RunningStats::Accepts(a, F(11), 0, kFixedOne));
  EXPECT_TRUE(RunningStats::Overlaps(a, RunningStats::Sample(F(11), 4), 0, kFixedOne));
  EXPECT_FALSE(RunningStats::Overlaps(a, RunningStats::Sample(F(12), 4), 0, kFixedOne));
}

TEST(LineFontStatsTest, DropCapNeedsFewLettersOneFontOneSizeAndARatio) {
  auto stats = [](int letters, uintptr_t key, bool two_sizes) {
    LineFontStats s;
    LineFontStats::Add(s, key, F(40), letters);
    if (two_sizes) LineFontStats::Add(s, key, F(41), 1);
    return s;
  };
  EXPECT_TRUE(LineFontStats::EndsDropCap(stats(7, 1, false), F(20)));
  EXPECT_FALSE(LineFontStats::EndsDropCap(stats(13, 1, false), F(20)));
  EXPECT_FALSE(LineFontStats::EndsDropCap(stats(6, 1, true), F(20)));
  LineFontStats mixed = stats(6, 1, false);
  LineFontStats::Add(mixed, 2, F(40), 1);
  EXPECT_EQ(mixed.font_key, 0u);
  EXPECT_FALSE(LineFontStats::EndsDropCap(mixed, F(20)));
  EXPECT_FALSE(LineFontStats::EndsDropCap(stats(7, 1, false), F(22)));  // above 1/1.9
}

TEST(LineFontStatsTest, MergeAndCompatibility) {
  LineFontStats a;
  LineFontStats b;
  LineFontStats::Add(b, 7, F(10), 3);
  EXPECT_TRUE(LineFontStats::Compatible(a, b));
  LineFontStats::Merge(a, b);
  EXPECT_EQ(a.font_key, 7u);
  EXPECT_EQ(a.sizes.count, 3);
  LineFontStats c;
  LineFontStats::Add(c, 8, F(10), 3);
  EXPECT_FALSE(LineFontStats::Compatible(a, c));
  LineFontStats::Merge(a, c);
  EXPECT_EQ(a.font_key, 0u);
  EXPECT_TRUE(LineFontStats::Compatible(a, c));
  LineFontStats big;
  LineFontStats::Add(big, 0, F(30), 5);
  EXPECT_FALSE(LineFontStats::Compatible(a, big));
}

}  // namespace
}  // namespace scryva
