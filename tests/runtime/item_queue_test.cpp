#include "runtime/item_queue.h"

#include <gtest/gtest.h>

#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(ItemQueueTest, ItemsComeOutInOrderAndNodesAreRecycled) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    ItemQueue queue(arena);
    EXPECT_EQ(queue.PopFront(), nullptr);
    ItemQueue::Payload payload{};
    payload[19] = 7;
    queue.Push(1, payload, 0);
    queue.Push(2, payload, 1);
    EXPECT_EQ(queue.Count(), 2u);
    const ItemQueue::Item* first = queue.PopFront();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(first->payload[19], 7);
    const size_t arena_bytes = arena.TotalBytes() - arena.Remaining();
    queue.Push(3, payload, 0);  // reuses the popped node
    EXPECT_EQ(arena.TotalBytes() - arena.Remaining(), arena_bytes);
    EXPECT_EQ(queue.PopFront()->value, 2);
    EXPECT_EQ(queue.PopFront()->value, 3);
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_EQ(queue.Back(), nullptr);
    EXPECT_EQ(queue.PopFront(), nullptr);
  });
}

TEST(ItemQueueTest, SentinelsEndTheQueueOnce) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    struct Case {
      int last_kind;
      bool adds;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false},
                         Case{4, true}, Case{6, false}}) {
      ItemQueue queue(arena);
      queue.Push(10, ItemQueue::Payload{}, static_cast<uint8_t>(c.last_kind));
      queue.PushSentinel3();
      EXPECT_EQ(queue.Count(), c.adds ? 2u : 1u) << "after kind " << c.last_kind;
      if (c.adds) {
        EXPECT_EQ(queue.Back()->value, -1);
        EXPECT_EQ(queue.Back()->kind, 3);
      }
    }
    ItemQueue queue(arena);
    queue.PushSentinel3();  // an empty queue takes it
    queue.PushSentinel5();
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue.Back()->kind, 5);
    EXPECT_EQ(queue.Back()->value, -1);
  });
}

}  // namespace
}  // namespace scryva
