#include "runtime/sort_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "runtime/fixed_rect.h"

namespace scryva {
namespace {

int CompareInts(const int& a, const int& b) { return (a > b) - (a < b); }

TEST(SortArrayTest, SmallExamples) {
  std::vector<int> three = {3, 1, 2};
  SortArray(std::span<int>(three), CompareInts);
  EXPECT_EQ(three, (std::vector<int>{1, 2, 3}));
  std::vector<int> one = {7};
  SortArray(std::span<int>(one), CompareInts);
  EXPECT_EQ(one, (std::vector<int>{7}));
  SortArray(static_cast<int*>(nullptr), 0, CompareInts);
  std::vector<int> two = {2, 1};
  SortArray(std::span<int>(two), CompareInts);
  EXPECT_EQ(two, (std::vector<int>{1, 2}));
}

TEST(SortArrayTest, SortRangeIncludesLastAndNothingBeyond) {
  std::vector<int> values = {9, 5, 4, 3, 0};
  SortRange(&values[1], &values[3], CompareInts);
  EXPECT_EQ(values, (std::vector<int>{9, 3, 4, 5, 0}));
}

// Random arrays of every small size, with many duplicates, sort like std::sort; records keep
// their payloads.
TEST(SortArrayTest, MatchesStdSortOnRandomInput) {
  struct Record {
    int key;
    int payload;
  };
  std::mt19937 rng(17);
  for (int n = 0; n < 300; ++n) {
    std::vector<Record> records(n);
    for (int i = 0; i < n; ++i) records[i] = {static_cast<int>(rng() % (n / 4 + 1)), i};
    SortArray(records.data(), records.size(),
              [](const Record& a, const Record& b) { return CompareInts(a.key, b.key); });
    for (int i = 1; i < n; ++i) ASSERT_LE(records[i - 1].key, records[i].key) << n;
    std::vector<int> payloads(n);
    for (int i = 0; i < n; ++i) payloads[i] = records[i].payload;
    std::sort(payloads.begin(), payloads.end());
    std::vector<int> all(n);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(payloads, all) << n;  // a permutation: nothing lost or duplicated
  }
}

// Comparisons spent on inputs that send a last-element pivot quadratic, and on an adversary
// that decides the order of the elements as the sort asks, forcing any fixed pivot rule into
// its worst case: all stay within a small multiple of n log2 n, where a quadratic sort of
// these 20000 elements would spend hundreds of times more.
TEST(SortArrayTest, NoQuadraticInputs) {
  constexpr int n = 20000;
  const double n_log_n = n * std::log2(n);
  const double bound = 4 * n_log_n;
  const auto count_comparisons = [](std::vector<int> values) {
    long comparisons = 0;
    SortArray(std::span<int>(values), [&](const int& a, const int& b) {
      ++comparisons;
      return CompareInts(a, b);
    });
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    return comparisons;
  };
  std::vector<int> sorted(n);
  std::iota(sorted.begin(), sorted.end(), 0);
  std::vector<int> reversed(sorted.rbegin(), sorted.rend());
  std::vector<int> equal(n, 5);
  std::vector<int> organ_pipe(n);
  for (int i = 0; i < n; ++i) organ_pipe[i] = std::min(i, n - 1 - i);
  EXPECT_LT(count_comparisons(sorted), bound);
  EXPECT_LT(count_comparisons(reversed), bound);
  EXPECT_LT(count_comparisons(equal), bound);
  EXPECT_LT(count_comparisons(organ_pipe), bound);

  // The adversary: every element starts as "gas"; when two gas elements meet, one is frozen to
  // the next solid value, the one the sort looks least likely to pick as pivot.
  std::vector<int> value(n, n);  // n stands for gas
  int next_solid = 0;
  int candidate = 0;
  long comparisons = 0;
  std::vector<int> items(n);
  std::iota(items.begin(), items.end(), 0);
  SortArray(std::span<int>(items), [&](const int& x, const int& y) {
    ++comparisons;
    if (value[x] == n && value[y] == n) value[x == candidate ? x : y] = next_solid++;
    if (value[x] == n) {
      candidate = x;
    } else if (value[y] == n) {
      candidate = y;
    }
    return CompareInts(value[x], value[y]);
  });
  // Partitions until the depth limit, then the heap sort: about 4 n log2 n.
  EXPECT_LT(comparisons, 8 * n_log_n);
  for (int i = 1; i < n; ++i) ASSERT_LE(value[items[i - 1]], value[items[i]]);
}

// A comparator that breaks the rules may leave any order, but the sort stays inside the array
// and ends.
TEST(SortArrayTest, InconsistentComparatorStaysInBounds) {
  std::vector<int> values(1000);
  std::iota(values.begin(), values.end(), 0);
  SortArray(std::span<int>(values), [](const int&, const int&) { return -1; });
  SortArray(std::span<int>(values), [](const int&, const int&) { return 1; });
  std::mt19937 rng(1);
  SortArray(std::span<int>(values), [&rng](const int&, const int&) {
    return static_cast<int>(rng() % 3) - 1;
  });
  std::sort(values.begin(), values.end());
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(values[i], i);  // still a permutation
}

TEST(BinarySearchTest, FindsAndMisses) {
  const std::vector<int> values = {1, 3, 5, 7, 9, 11};
  const auto at = [&](int key) {
    const int* found = BinarySearch(key, values.data(), values.size(), CompareInts);
    return found == nullptr ? -1 : static_cast<int>(found - values.data());
  };
  for (int i = 0; i < 6; ++i) EXPECT_EQ(at(values[i]), i);
  EXPECT_EQ(at(0), -1);   // below the first
  EXPECT_EQ(at(12), -1);  // above the last
  EXPECT_EQ(at(4), -1);
  EXPECT_EQ(BinarySearch(1, static_cast<const int*>(nullptr), 0, CompareInts), nullptr);
  // Of several equal elements, the first probe that meets one: here the middle.
  const std::vector<int> repeated = {1, 2, 2, 2, 3};
  EXPECT_EQ(BinarySearch(2, repeated.data(), repeated.size(), CompareInts),
            repeated.data() + 2);
}

TEST(BinarySearchTest, KeyOfAnotherType) {
  struct Entry {
    int code;
    const char* name;
  };
  const Entry table[] = {{10, "ten"}, {20, "twenty"}, {30, "thirty"}};
  const auto compare = [](const int& key, const Entry& entry) {
    return CompareInts(key, entry.code);
  };
  const Entry* found = BinarySearch(20, std::span<const Entry>(table), compare);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name, "twenty");
  EXPECT_EQ(BinarySearch(25, std::span<const Entry>(table), compare), nullptr);
}

TEST(RangeHelpersTest, ClampInt64) {
  EXPECT_EQ(ClampInt64(5, 7, 3), 5);  // low wins when high < low
  EXPECT_EQ(ClampInt64(0, -1, 10), 0);
  EXPECT_EQ(ClampInt64(0, 11, 10), 10);
  EXPECT_EQ(ClampInt64(0, 4, 10), 4);
  EXPECT_EQ(ClampInt64(INT64_MIN, INT64_MAX, INT64_MAX), INT64_MAX);
}

TEST(RangeHelpersTest, RemoveIfPointers) {
  int a = 1, b = 2, c = 3;
  std::vector<int*> slots = {&a, nullptr, &b, nullptr, &c};
  int** end = RemoveIfPointers(slots.data(), slots.data() + slots.size(),
                               [](int* p) { return p == nullptr; });
  ASSERT_EQ(end - slots.data(), 3);
  EXPECT_EQ(slots[0], &a);
  EXPECT_EQ(slots[1], &b);
  EXPECT_EQ(slots[2], &c);
  EXPECT_EQ(slots[3], nullptr);  // stale slots keep what they held
  EXPECT_EQ(slots[4], &c);

  std::vector<int*> full = {&a, &b};
  EXPECT_EQ(RemoveIfPointers(full.data(), full.data() + 2, [](int* p) { return p == nullptr; }),
            full.data() + 2);
}

TEST(RangeHelpersTest, SwapRectRanges) {
  IntRect first[2] = {{1, 1, 2, 2}, {3, 3, 4, 4}};
  IntRect second[3] = {{5, 5, 6, 6}, {7, 7, 8, 8}, {9, 9, 9, 9}};
  EXPECT_EQ(SwapRectRanges(first, first + 2, second), second + 2);
  EXPECT_EQ(first[0], (IntRect{5, 5, 6, 6}));
  EXPECT_EQ(first[1], (IntRect{7, 7, 8, 8}));
  EXPECT_EQ(second[0], (IntRect{1, 1, 2, 2}));
  EXPECT_EQ(second[1], (IntRect{3, 3, 4, 4}));
  EXPECT_EQ(second[2], (IntRect{9, 9, 9, 9}));
}

}  // namespace
}  // namespace scryva
