#include "pdf/pages/page_run_list.h"

#include <gtest/gtest.h>

#include "pdf/pages/page_view_tree.h"
#include "runtime/arena.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(PageRunListTest, StartsWithTheCatchAllRecordAndAppendsInOrder) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    const PageGeometry letter{{0, 0, 612 << 16, 792 << 16, 1, 0}};
    PageGeometryRunList geometry(ctx, letter);
    Arena arena(ctx, 1024, 256);
    PageIntRunList numbers(arena, 1);
    for (int32_t i = 0; i < 25; ++i) numbers.Append(100 - i, i);
    geometry.Append(3, PageGeometry{{0, 0, 100, 100, 0, 0}});
    ASSERT_EQ(geometry.Count(), 2u);
    EXPECT_EQ(geometry.Records().begin()->first_page, INT32_MAX);
    EXPECT_EQ(geometry.Records().begin()->payload, letter);
    EXPECT_EQ(numbers.Count(), 26u);
    int32_t expected = 0;
    for (auto it = ++numbers.Records().begin(); it != numbers.Records().end(); ++it) {
      EXPECT_EQ(it->payload, expected++);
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
