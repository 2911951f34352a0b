#include "pdf/io/range_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;
using Ranges = std::vector<std::pair<int64_t, int64_t>>;

template <class Set>
Ranges RangesOf(const Set& set) {
  Ranges out;
  for (auto* node = set.First(); node != nullptr; node = Set::Next(node)) {
    out.emplace_back(node->start, node->end);
  }
  return out;
}

template <class Set>
Set Make(EngineContext& ctx, const Ranges& ranges) {
  Set set(ctx);
  for (const auto& [start, end] : ranges) {
    set.Insert(static_cast<decltype(set.First()->start)>(start),
               static_cast<decltype(set.First()->start)>(end));
  }
  return set;
}

class RangeSetTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(RangeSetTest, InsertionMergesWhatItOverlapsOrTouches) {
  struct Case {
    Ranges before;
    std::pair<int64_t, int64_t> inserted;
    Ranges after;
    int removed;
  };
  const Case cases[] = {
      {{{0, 5}}, {5, 10}, {{0, 10}}, 1},
      {{{0, 10}}, {3, 4}, {{0, 10}}, 0},
      {{{0, 3}, {5, 7}, {19, 25}}, {2, 20}, {{0, 25}}, 3},
      {{{0, 3}, {5, 7}}, {3, 5}, {{0, 7}}, 2},
      {{{10, 20}}, {0, 5}, {{0, 5}, {10, 20}}, 0},
      {{{10, 20}}, {0, 10}, {{0, 20}}, 1},
      {{{10, 20}}, {21, 30}, {{10, 20}, {21, 30}}, 0},
      {{{10, 20}}, {5, 5}, {{10, 20}}, 0},
      {{{10, 20}}, {7, 3}, {{10, 20}}, 0},
      {{{0, 1}, {2, 3}, {4, 5}}, {-5, 100}, {{-5, 100}}, 3},
  };
  for (const Case& c : cases) {
    RunInEngine(ctx(), [&] {
      ByteRangeSet set = Make<ByteRangeSet>(ctx(), c.before);
      int removed = 0;
      set.SetRemovalCallback([](void* owner, const ByteRangeSet::Node&) { ++*static_cast<int*>(owner); },
                             &removed);
      set.Insert(c.inserted.first, c.inserted.second);
      EXPECT_EQ(RangesOf(set), c.after);
      EXPECT_EQ(removed, c.removed);
    });
  }
}

TEST_F(RangeSetTest, DifferenceKeepsWhatNoRangeOfTheSecondCovers) {
  struct Case {
    Ranges a;
    Ranges b;
    Ranges difference;
  };
  const Case cases[] = {
      {{{0, 10}}, {{2, 3}, {5, 6}}, {{0, 2}, {3, 5}, {6, 10}}},
      {{{0, 10}}, {}, {{0, 10}}},
      {{}, {{0, 10}}, {}},
      {{{0, 10}}, {{0, 10}}, {}},
      {{{0, 10}}, {{-5, 3}, {8, 20}}, {{3, 8}}},
      // One range of b across several of a.
      {{{0, 2}, {4, 6}, {8, 10}}, {{1, 9}}, {{0, 1}, {9, 10}}},
      {{{0, 2}, {4, 6}}, {{2, 4}}, {{0, 2}, {4, 6}}},
      {{{5, 10}}, {{0, 1}, {2, 3}, {10, 12}}, {{5, 10}}},
  };
  for (const Case& c : cases) {
    RunInEngine(ctx(), [&] {
      const RangeSet a = Make<RangeSet>(ctx(), c.a);
      const RangeSet b = Make<RangeSet>(ctx(), c.b);
      EXPECT_EQ(RangesOf(Difference(a, b)), c.difference);
    });
  }
}

// Random insertions, unions and differences against sets of single values.
TEST_F(RangeSetTest, AgreesWithASetOfValues) {
  std::mt19937 random(8);
  RunInEngine(ctx(), [&] {
    for (int round = 0; round < 200; ++round) {
      std::set<int32_t> a_values;
      std::set<int32_t> b_values;
      RangeSet a(ctx());
      RangeSet b(ctx());
      for (int i = 0; i < 12; ++i) {
        const int32_t start = static_cast<int32_t>(random() % 100);
        const int32_t end = start + static_cast<int32_t>(random() % 12);
        const bool into_a = random() % 2 == 0;
        (into_a ? a : b).Insert(start, end);
        for (int32_t v = start; v < end; ++v) (into_a ? a_values : b_values).insert(v);
      }
      const RangeSet both = Union(a, b);
      const RangeSet only_a = Difference(a, b);
      for (int32_t v = -1; v <= 112; ++v) {
        EXPECT_EQ(a.Contains(v), a_values.count(v) == 1);
        EXPECT_EQ(both.Contains(v), a_values.count(v) + b_values.count(v) > 0);
        EXPECT_EQ(only_a.Contains(v), a_values.count(v) == 1 && b_values.count(v) == 0);
      }
      // Ranges are disjoint and never touch.
      const Ranges ranges = RangesOf(both);
      for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_LT(ranges[i].first, ranges[i].second);
        if (i > 0) {
          EXPECT_LT(ranges[i - 1].second, ranges[i].first);
        }
      }
    }
  });
}

TEST_F(RangeSetTest, CopiesAndAssignmentsAreIndependent) {
  RunInEngine(ctx(), [&] {
    RangeSet a(ctx(), 0, 10);
    RangeSet copy(a);
    copy.Insert(20, 30);
    EXPECT_EQ(RangesOf(a), (Ranges{{0, 10}}));
    a = copy;
    a.Insert(40, 50);
    EXPECT_EQ(RangesOf(copy), (Ranges{{0, 10}, {20, 30}}));
    EXPECT_EQ(RangesOf(a), (Ranges{{0, 10}, {20, 30}, {40, 50}}));
    // Assigning a set to itself keeps it.
    RangeSet& same = a;
    a = same;
    EXPECT_EQ(a.RangeCount(), 3u);
    EXPECT_TRUE(a.ContainsRange(42, 50));
    EXPECT_FALSE(a.ContainsRange(25, 41));
    EXPECT_TRUE(RangeSet(ctx(), 5, 5).IsEmpty());
  });
}

TEST_F(RangeSetTest, ByteRangesAreSixtyFourBits) {
  RunInEngine(ctx(), [&] {
    const int64_t big = int64_t{1} << 40;
    ByteRangeSet set(ctx(), big, big + 4096);
    set.Insert(big + 4096, big + 8192);
    EXPECT_EQ(RangesOf(set), (Ranges{{big, big + 8192}}));
    EXPECT_FALSE(set.Contains(0));
    EXPECT_TRUE(set.Contains(big + 8191));
  });
}

TEST_F(RangeSetTest, NodesGoWithTheSet) {
  const uint64_t before = ctx().Accountant().BytesInUse();
  RunInEngine(ctx(), [&] {
    RangeSet set(ctx());
    for (int32_t i = 0; i < 1000; ++i) set.Insert(i * 3, i * 3 + 1);
    EXPECT_EQ(set.RangeCount(), 1000u);
    RangeSet copy(set);
    copy = RangeSet(ctx(), 0, 1);
  });
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
}

}  // namespace
}  // namespace scryva
