#include "runtime/key_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace scryva {
namespace {

TEST(KeyOrderTest, SixtyFourBitKeysAreSigned) {
  EXPECT_EQ(CompareKeyInt64(-1, 0), -1);  // all bits set orders first
  EXPECT_EQ(CompareKeyInt64(0x100000000, 0xFFFFFFFF), 1);
  EXPECT_EQ(CompareKeyInt64(INT64_MIN, INT64_MAX), -1);
  EXPECT_EQ(CompareKeyInt64(7, 7), 0);
  EXPECT_EQ(CompareKeyInt32(INT32_MIN, 0), -1);
}

TEST(KeyOrderTest, ReferenceKeysOrderByValueThenSecond) {
  struct Case {
    RefKey key, other;
    int expected;
  };
  const Case cases[] = {
      {{5, 0}, {5, 0}, 0},
      {{5, 1}, {5, 0}, 1},
      {{5, -1}, {5, 0}, -1},           // the second word is signed
      {{4, 100}, {5, 0}, -1},          // the value decides first
      {{-1, 0}, {0, 0}, -1},
      {{0x100000000, 0}, {0xFFFFFFFF, 9}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareKeyInt64Int(c.key, c.other), c.expected)
        << c.key.value << "," << c.key.second << " vs " << c.other.value << "," << c.other.second;
  }
}

TEST(KeyOrderTest, SixIntKeysCompareWordsZeroOneFourFiveTwoThree) {
  struct Case {
    SixIntKey key, other;
    int expected;
  };
  const Case cases[] = {
      {{{1, 0, 0, 0, 0, 0}}, {{0, 9, 9, 9, 9, 9}}, 1},
      {{{0, 1, 0, 0, 0, 0}}, {{0, 0, 9, 9, 9, 9}}, 1},
      // Word 4 is compared before word 2, word 5 before word 3.
      {{{0, 0, 9, 0, 0, 0}}, {{0, 0, 0, 0, 1, 0}}, -1},
      {{{0, 0, 0, 9, 0, 0}}, {{0, 0, 0, 0, 0, 1}}, -1},
      {{{0, 0, 1, 0, 5, 5}}, {{0, 0, 0, 0, 5, 5}}, 1},
      {{{0, 0, 0, 1, 5, 5}}, {{0, 0, 0, 0, 5, 5}}, 1},
      {{{-1, 0, 0, 0, 0, 0}}, {{0, 0, 0, 0, 0, 0}}, -1},
      {{{3, 4, 5, 6, 7, 8}}, {{3, 4, 5, 6, 7, 8}}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(CompareKeySixInts(cases[i].key, cases[i].other), cases[i].expected) << "case " << i;
  }
}

TEST(KeyOrderTest, ByteRangesThatOverlapAreEqual) {
  struct Case {
    ByteRangeKey key, other;
    int expected;
  };
  const Case cases[] = {
      {{0, 10}, {10, 10}, -1},    // ends where the other starts
      {{10, 10}, {0, 10}, 1},
      {{5, 10}, {10, 10}, 0},     // overlaps
      {{12, 1}, {10, 10}, 0},     // inside
      {{10, 0}, {10, 10}, -1},    // empty at the other's start orders before it
      {{15, 0}, {10, 10}, 0},     // empty strictly inside
      {{20, 0}, {10, 10}, 1},     // empty at the other's end orders after it
      {{3, 0}, {4, 0}, -1},       // two empty ranges order by start
      {{4, 0}, {4, 0}, 0},
      // A range whose end passes 2^64 ends after every start.
      {{UINT64_MAX - 1, 10}, {0, 10}, 1},
      {{UINT64_MAX - 1, 10}, {UINT64_MAX, 1}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(CompareKeyByteRange(cases[i].key, cases[i].other), cases[i].expected)
        << "case " << i;
  }
}

TEST(KeyOrderTest, NamesCompareByUnsignedBytes) {
  EXPECT_EQ(CompareKeyName("Helvetica", "Helvetica"), 0);
  EXPECT_EQ(CompareKeyName("Helvetica", "Helvetica-Bold"), -1);  // a prefix comes first
  EXPECT_EQ(CompareKeyName("Times", "Helvetica"), 1);
  EXPECT_EQ(CompareKeyName("\xE9", "z"), 1);  // bytes above 0x7F are large, not negative
  EXPECT_EQ(CompareKeyName("", "A"), -1);
}

TEST(KeyOrderTest, SixPartKeysPutTheFlagLastOnATie) {
  const SixPartKey base{7, 1, 2, 3, 4, false};
  SixPartKey flagged = base;
  flagged.flag = true;
  EXPECT_EQ(CompareSixPartKeys(base, flagged), -1);
  EXPECT_EQ(CompareSixPartKeys(flagged, base), 1);
  EXPECT_EQ(CompareSixPartKeys(base, base), 0);
  SixPartKey negative = base;
  negative.id = -1;  // the id is signed
  EXPECT_EQ(CompareSixPartKeys(negative, base), -1);
  SixPartKey large = base;
  large.a = 0xFFFFFFFF;  // the three words are unsigned
  EXPECT_EQ(CompareSixPartKeys(large, base), 1);
  SixPartKey high_byte = base;
  high_byte.d = 0xFF;
  high_byte.flag = false;
  EXPECT_EQ(CompareSixPartKeys(high_byte, flagged), 1);  // the byte decides before the flag
}

}  // namespace
}  // namespace scryva
