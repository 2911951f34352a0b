#include "pdf/objects/optional_slot.h"

#include <gtest/gtest.h>

#include <utility>

#include "runtime/engine_error.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// Raises runtime code 0 from its constructor when asked to, as an allocation would.
struct Built {
  Built(EngineContext& ctx, int v, bool fail) : value(v) {
    if (fail) ThrowRuntimeError(ctx, kOutOfMemory);
  }
  Built(Built&& other) noexcept : value(std::exchange(other.value, -1)) {}
  Built& operator=(Built&& other) noexcept {
    value = std::exchange(other.value, -1);
    return *this;
  }
  int value;
};

TEST(OptionalSlotTest, AFailedEmplaceLeavesTheSlotAsItWas) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  OptionalSlot<Built> slot;
  EXPECT_RUNTIME_ERROR(ctx, slot.Emplace(ctx, 1, true), kOutOfMemory);
  EXPECT_TRUE(slot.IsEmpty());
  testing::RunInEngine(ctx, [&] { EXPECT_EQ(slot.Emplace(ctx, 2, false).value, 2); });
  // The old value stays whole when its replacement cannot be built.
  EXPECT_RUNTIME_ERROR(ctx, slot.Emplace(ctx, 3, true), kOutOfMemory);
  ASSERT_FALSE(slot.IsEmpty());
  EXPECT_EQ(slot->value, 2);
  testing::RunInEngine(ctx, [&] { slot.Emplace(ctx, 4, false); });
  EXPECT_EQ(slot.Get().value, 4);
  slot.Reset();
  EXPECT_FALSE(slot);
}

TEST(OptionalSlotTest, SequencesAreReplacedByFreshEmptyOnes) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const uint64_t before = ctx.Accountant().BytesInUse();
  testing::RunInEngine(ctx, [&] {
    OptionalSequence<int> sequence;
    for (int i = 0; i < 25; ++i) sequence.Emplace(ctx).PushBack(i);
    EXPECT_EQ(sequence->Count(), 1u);
    EXPECT_EQ(sequence->ElementsPerBlock(), 10u);
  });
  EXPECT_EQ(ctx.Accountant().BytesInUse(), before);
}

}  // namespace
}  // namespace scryva
