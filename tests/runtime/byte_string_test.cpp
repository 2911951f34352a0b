#include "runtime/byte_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/sort_search.h"

namespace scryva {
namespace {

int Compare(const std::string& a, const std::string& b) {
  const auto* pa = reinterpret_cast<const uint8_t*>(a.data());
  const auto* pb = reinterpret_cast<const uint8_t*>(b.data());
  return CompareByteRanges(pa, pa + a.size(), pb, pb + b.size());
}

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(ByteStringTest, CompareByteRanges) {
  struct Case {
    std::string a, b;
    int sign;
  };
  const Case cases[] = {
      {"ab", "ab", 0},        {"a", "ab", -1},       {"ab", "a", 1},
      {"", "", 0},            {"", "a", -1},         {"b", "abc", 1},
      {"a\x80", "a\x7F", 1},  // bytes compare unsigned
      {"\xE9t\xE9", "zoo", 1},
      {std::string("a\0b", 3), "a", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(Compare(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(Compare(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
  }
  EXPECT_EQ(Compare("a\xFF", "a\x01"), 0xFE);  // the difference of the bytes
}

// Name-tree keys sorted by unsigned bytes are all found again by binary search.
TEST(ByteStringTest, FindsKeysWithHighBytes) {
  std::vector<std::string> keys = {"Chapter",   "caf\xC3\xA9", "\xFE\xFFT", "Zeta",
                                   "\x80start", "alpha",       "caf",           "\xFF"};
  SortArray(std::span<std::string>(keys), Compare);
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_LT(Compare(keys[i - 1], keys[i]), 0);
  for (const std::string& key : keys) {
    const std::string* found = BinarySearch(key, std::span<std::string>(keys), Compare);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, key);
  }
  EXPECT_EQ(BinarySearch(std::string("\xE0"), std::span<std::string>(keys), Compare), nullptr);
}

TEST(ByteStringTest, DecimalFitsInt32) {
  struct Case {
    const char* digits;
    bool fits;
  };
  const Case cases[] = {
      {"2147483647", true}, {"2147483648", false}, {"999999999", true},
      {"0000000000", true}, {"9999999999", false}, {"00000000001", false},
      {"1", true},          {"", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalFitsInt32(c.digits, std::char_traits<char>::length(c.digits)), c.fits)
        << c.digits;
  }
}

}  // namespace
}  // namespace scryva
