#include "pdf/pages/page_run_list.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "pdf/pages/page_view_tree.h"
#include "runtime/arena.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// The records in order, as {end, payload} pairs.
template <class Payload>
std::vector<std::pair<int32_t, Payload>> Runs(const PageRunList<Payload>& list) {
  std::vector<std::pair<int32_t, Payload>> out;
  for (const auto& record : list.Records()) out.emplace_back(record.end_page, record.payload);
  return out;
}

TEST(PageRunListTest, StartsWithTheCatchAllRecordAndSplitsAroundAssignedRanges) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    const PageGeometry letter{1, 0, 0, 0, 612 << 16, 792 << 16};
    PageGeometryRunList geometry(ctx, letter);
    ASSERT_EQ(geometry.Count(), 1u);
    EXPECT_EQ(geometry.Records().begin()->end_page, INT32_MAX);
    EXPECT_EQ(geometry.Find(INT32_MIN).payload, letter);
    EXPECT_EQ(geometry.Find(INT32_MAX).payload, letter);

    // Heap and arena lists alike.
    Arena arena(ctx, 1024, 256);
    PageIntRunList numbers(arena, 1);
    numbers.Assign(5, 6, 0);
    using IntRuns = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(Runs(numbers), (IntRuns{{5, 1}, {6, 0}, {INT32_MAX, 1}}));
    // The same value again changes nothing; a neighbour's value merges.
    numbers.Assign(5, 6, 0);
    EXPECT_EQ(Runs(numbers), (IntRuns{{5, 1}, {6, 0}, {INT32_MAX, 1}}));
    numbers.Assign(5, 6, 1);
    EXPECT_EQ(Runs(numbers), (IntRuns{{INT32_MAX, 1}}));
    numbers.Assign(INT32_MIN, 0, 7);
    EXPECT_EQ(Runs(numbers), (IntRuns{{0, 7}, {INT32_MAX, 1}}));
    numbers.Assign(-5, INT32_MAX, 7);
    EXPECT_EQ(Runs(numbers), (IntRuns{{INT32_MAX, 7}}));
    numbers.Assign(3, 3, 9);  // empty range
    EXPECT_EQ(Runs(numbers), (IntRuns{{INT32_MAX, 7}}));
  });
}

// Assign against a plain array of page values, on random ranges, with records that spill
// over many blocks: every page must read back its value, and the records must stay sorted
// with no two neighbours alike.
TEST(PageRunListTest, AssignAgreesWithAPlainArray) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    constexpr int32_t kPages = 90;
    std::mt19937 random(58);
    for (int round = 0; round < 20; ++round) {
      PageIntRunList list(ctx, 0);
      // Ranges reach past the last start: b < kPages + 31.
      std::vector<int32_t> plain(kPages + 40, 0);
      for (int step = 0; step < 200; ++step) {
        const int32_t a = static_cast<int32_t>(random() % kPages);
        const int32_t b = a + 1 + static_cast<int32_t>(random() % (step % 3 == 0 ? 30 : 4));
        const int32_t value = static_cast<int32_t>(random() % 3);
        list.Assign(a, b, value);
        for (int32_t page = a; page < b; ++page) plain[static_cast<size_t>(page)] = value;
        for (int32_t page = 0; page < static_cast<int32_t>(plain.size()); ++page) {
          ASSERT_EQ(list.Find(page).payload, plain[static_cast<size_t>(page)])
              << "round " << round << " step " << step << " page " << page;
        }
        const auto runs = Runs(list);
        ASSERT_EQ(runs.back().first, INT32_MAX);
        for (size_t i = 1; i < runs.size(); ++i) {
          ASSERT_LT(runs[i - 1].first, runs[i].first);
          ASSERT_NE(runs[i - 1].second, runs[i].second);
        }
      }
    }
  });
}

struct Payload {
  explicit Payload(int* live_count) : live(live_count) { ++*live; }
  ~Payload() { --*live; }
  Payload(const Payload&) = delete;
  Payload& operator=(const Payload&) = delete;
  int* live;
};

TEST(PageViewTreeTest, OwnsItsNodes) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const uint64_t before = ctx.Accountant().BytesInUse();
  int live = 0;
  testing::RunInEngine(ctx, [&] {
    PageViewTree<Payload> tree(ctx);
    for (int32_t page : {5, 1, 9, 5}) tree.Emplace(page, &live);
    // Page 5 was replaced: its first payload is gone.
    EXPECT_EQ(live, 3);
    EXPECT_EQ(tree.Count(), 3u);
    EXPECT_NE(tree.Find(9), nullptr);
    EXPECT_EQ(tree.Find(2), nullptr);
    EXPECT_TRUE(tree.Erase(1));
    EXPECT_FALSE(tree.Erase(1));
    EXPECT_EQ(live, 2);
    EXPECT_EQ(tree.First()->page, 5);
    EXPECT_EQ(PageViewTree<Payload>::NodeSize(), sizeof(PageViewTree<Payload>::Node));
  });
  EXPECT_EQ(live, 0);
  EXPECT_EQ(ctx.Accountant().BytesInUse(), before);
}

}  // namespace
}  // namespace scryva
