// The index of claimed number ranges that the cross-reference lookups ask.

#include "pdf/objects/number_range_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_engine.h"

namespace scryva {
namespace {

struct Claim {
  int64_t first;
  int64_t end;
};

// The owner of each number of [0, limit) after the claims, as text ("-" for none); owners
// are the claims' places in the list.
std::string Owners(NumberRangeIndex& index, int64_t limit) {
  std::string text;
  for (int64_t n = 0; n < limit; ++n) {
    uint32_t owner = 0;
    text += index.Find(n, &owner) ? static_cast<char>('a' + owner) : '-';
  }
  return text;
}

TEST(NumberRangeIndexTest, TheFirstClaimOfANumberOwnsIt) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    std::vector<Claim> claims;
    std::string expected;  // owners of 0..11
  } cases[] = {
      {"none", {}, "------------"},
      {"disjoint, descending", {{8, 10}, {4, 6}, {0, 2}}, "cc--bb--aa--"},
      {"adjacent", {{2, 4}, {4, 6}, {0, 2}}, "ccaabb------"},
      {"later claim inside an earlier one", {{2, 8}, {4, 5}}, "--aaaaaa----"},
      {"later claim around earlier ones", {{2, 3}, {5, 6}, {0, 12}}, "ccaccbcccccc"},
      {"overlap on either side", {{3, 6}, {1, 4}, {5, 9}}, "-bbaaaccc---"},
      {"empty and reversed ranges", {{3, 3}, {6, 4}, {1, 2}}, "-c----------"},
      {"same range twice", {{2, 4}, {2, 4}}, "--aa--------"},
  };
  for (const Case& c : cases) {
    NumberRangeIndex index(engine.Context());
    for (size_t i = 0; i < c.claims.size(); ++i) {
      index.Claim(c.claims[i].first, c.claims[i].end, static_cast<uint32_t>(i));
    }
    EXPECT_EQ(Owners(index, 12), c.expected) << c.name;
  }
}

// Random claims against a plain array of owners: the same answers, and pieces that stay
// within two per claim.
TEST(NumberRangeIndexTest, RandomClaimsAgreeWithAnArrayOfOwners) {
  testing::TestEngine engine;
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    NumberRangeIndex index(engine.Context());
    std::vector<int> owners(200, -1);
    const int claims = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < claims; ++i) {
      const int64_t first = random() % 200;
      const int64_t end = first + static_cast<int64_t>(random() % 40);
      index.Claim(first, end, static_cast<uint32_t>(i));
      for (int64_t n = first; n < end && n < 200; ++n) {
        if (owners[n] < 0) owners[n] = i;
      }
    }
    std::string expected;
    for (int n = 0; n < 200; ++n) expected += owners[n] < 0 ? '-' : static_cast<char>('a' + owners[n]);
    // Numbers past 200 are claimed too (a claim may run past it); only 0..199 are compared.
    EXPECT_EQ(Owners(index, 200), expected) << "round " << round;
    EXPECT_LE(index.PieceCount(), 2u * static_cast<size_t>(claims)) << "round " << round;
  }
}

// A claim over many earlier ones takes only the gaps between them, and the claims after it
// nothing.
TEST(NumberRangeIndexTest, ClaimsOverEverythingClaimedTakeOnlyTheGaps) {
  testing::TestEngine engine;
  NumberRangeIndex index(engine.Context());
  for (uint32_t i = 0; i < 10'000; ++i) index.Claim(2 * int64_t{i}, 2 * int64_t{i} + 1, i);
  for (uint32_t i = 0; i < 10'000; ++i) index.Claim(0, 20'000, 10'000 + i);
  EXPECT_EQ(index.PieceCount(), 20'000u);
  uint32_t owner = 0;
  ASSERT_TRUE(index.Find(19'999, &owner));
  EXPECT_EQ(owner, 10'000u);
  ASSERT_TRUE(index.Find(500, &owner));
  EXPECT_EQ(owner, 250u);
  EXPECT_FALSE(index.Find(20'000, &owner));
}

}  // namespace
}  // namespace scryva
