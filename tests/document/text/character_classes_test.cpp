// Character classes and the normalisation of search characters.

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "document/text/character_classes.h"

namespace scryva {
namespace {

std::vector<uint32_t> Normalized(uint32_t c, bool fold_case, bool fold_quotes) {
  const NormalizedChars n = NormalizeForMatch(c, fold_case, fold_quotes);
  return {n.chars, n.chars + n.count};
}

TEST(CharacterClassesTest, WordBreaks) {
  for (const uint32_t c : {uint32_t{'a'}, uint32_t{'0'}, 0x27u, 0xE9u, 0x30A2u, 0xFFDCu}) {
    EXPECT_FALSE(IsWordBreakChar(c)) << std::hex << c;
  }
  for (const uint32_t c : {uint32_t{' '}, uint32_t{'-'}, 0x3042u, 0x4E00u, 0x1F600u, 0x26u,
                           0xFFDDu}) {
    EXPECT_TRUE(IsWordBreakChar(c)) << std::hex << c;
  }
}

TEST(CharacterClassesTest, DashesVisibilityAndCjk) {
  EXPECT_TRUE(IsDashChar('-'));
  EXPECT_TRUE(IsDashChar(0x2014));
  EXPECT_TRUE(IsDashChar(0x058A));
  EXPECT_TRUE(IsDashChar(0xFF0D));
  EXPECT_FALSE(IsDashChar(0x00AD));
  EXPECT_FALSE(IsDashChar(0x2016));
  for (const uint32_t c : {0x20u, 0xA0u, 0x3000u, 0x85u, 0x1Fu, 0x7Fu, 0x9Fu, 0x2005u}) {
    EXPECT_FALSE(IsVisibleChar(c)) << std::hex << c;
  }
  for (const uint32_t c : {0x200Bu, 0x21u, 0xA1u, 0x4E00u}) {
    EXPECT_TRUE(IsVisibleChar(c)) << std::hex << c;
  }
  EXPECT_TRUE(IsCjkChar(0x1100));
  EXPECT_TRUE(IsCjkChar(0x2FA1F));
  EXPECT_FALSE(IsCjkChar(0x2FE0));
  EXPECT_FALSE(IsCjkChar(0x2FA20));
}

// The first and last entry of every table, and a point just outside each end.
TEST(CharacterClassesTest, TableEnds) {
  struct Case {
    bool (*test)(uint32_t);
    uint32_t inside_first, inside_last, outside_low, outside_high;
  };
  const Case cases[] = {
      {[](uint32_t c) { return !IsWordBreakChar(c); }, 0x27, 0xFFDC, 0x26, 0xFFDD},
      {IsCjkChar, 0x1100, 0x2FA1F, 0x10FF, 0x2FA20},
      {IsNoBreakBefore, 0x21, 0xFFE0, 0x20, 0xFFE1},
      {IsNoBreakAfter, 0x24, 0xFFE5, 0x23, 0xFFE6},
      {IsBulletSymbol, 0x2022, 0x26AC, 0x2021, 0x26AD},
      {IsDashChar, 0x058A, 0xFF0D, 0x0589, 0xFF0E},
      {[](uint32_t c) { return !IsVisibleChar(c); }, 0xA0, 0x3000, 0x9F + 2, 0x3001},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.test(c.inside_first)) << std::hex << c.inside_first;
    EXPECT_TRUE(c.test(c.inside_last)) << std::hex << c.inside_last;
    EXPECT_FALSE(c.test(c.outside_low)) << std::hex << c.outside_low;
    EXPECT_FALSE(c.test(c.outside_high)) << std::hex << c.outside_high;
  }
  EXPECT_EQ(std::size(kWordCharRanges), 318u);
  EXPECT_EQ(std::size(kNoBreakBeforeRanges), 65u);
  EXPECT_EQ(std::size(kNoBreakAfterRanges), 35u);
}

TEST(CharacterClassesTest, Normalisation) {
  struct Case {
    uint32_t c;
    bool fold_case;
    bool fold_quotes;
    std::vector<uint32_t> out;
  };
  const Case cases[] = {
      {'A', true, false, {'a'}},
      {'A', false, false, {'A'}},
      {0xC9, true, false, {0xE9}},
      {0xD7, true, false, {0xD7}},
      {0xDE, true, false, {0xDE}},
      {0x2019, false, true, {0x27}},
      {0x2019, false, false, {0x2019}},
      {0x201C, true, true, {'"'}},
      {0xFB03, false, false, {'f', 'f', 'i'}},
      {0xFB06, false, false, {'s', 't'}},
      {0x0132, false, false, {'I', 'J'}},
      // Folded after the split, so that "ij" and "IJ" both find it with case folding on.
      {0x0132, true, false, {'i', 'j'}},
      {0x0133, true, false, {'i', 'j'}},
      {0xAD, false, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Normalized(c.c, c.fold_case, c.fold_quotes), c.out) << std::hex << c.c;
  }
}

TEST(CharacterClassesTest, PunctuationJoinScores) {
  EXPECT_EQ(PunctuationJoinScore('.', 'T'), 0xC000);
  EXPECT_EQ(PunctuationJoinScore(',', 0xBF), -19660);
  EXPECT_EQ(PunctuationJoinScore(',', 'a'), -52428);
  EXPECT_EQ(PunctuationJoinScore('a', 0x2022), 0x11999);
  EXPECT_EQ(PunctuationJoinScore('a', 'b'), 0);
  EXPECT_EQ(PunctuationJoinScore('a', 0xA1), kFixedHalf);
}

}  // namespace
}  // namespace scryva
