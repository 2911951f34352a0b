#include "runtime/arena.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/engine_error.h"
#include "runtime/memory_accountant.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class ArenaTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(ArenaTest, AllocatesNothingUntilTheFirstRequest) {
  const int64_t calls = engine.heap.CallCount();
  Arena arena(ctx(), 1024, 256);
  EXPECT_EQ(engine.heap.CallCount(), calls);
  EXPECT_EQ(arena.TotalBytes(), 0u);
}

TEST_F(ArenaTest, RoundsRequestsToTheAlignment) {
  Arena arena(ctx(), 1024, 256);
  auto* a = static_cast<std::byte*>(arena.Allocate(1));
  auto* b = static_cast<std::byte*>(arena.Allocate(3));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % Arena::kAlignment, 0u);
  EXPECT_EQ(b - a, static_cast<ptrdiff_t>(Arena::kAlignment));
}

TEST_F(ArenaTest, RequestEqualToRemainingFitsAndOneMoreTakesAFreshBlock) {
  Arena arena(ctx(), 1024, 1024);
  arena.Allocate(16);
  const size_t remaining = arena.Remaining();
  const size_t total = arena.TotalBytes();
  arena.Allocate(remaining);
  EXPECT_EQ(arena.Remaining(), 0u);
  EXPECT_EQ(arena.TotalBytes(), total);
  arena.Allocate(1);
  EXPECT_GT(arena.TotalBytes(), total);
}

TEST_F(ArenaTest, LargeRequestLeavesTheCursorInTheCurrentBlock) {
  Arena arena(ctx(), 1024, 256);
  auto* small = static_cast<std::byte*>(arena.Allocate(200));
  arena.Allocate(900);  // does not fit, reaches the threshold: a block of its own
  EXPECT_EQ(arena.LargeBlockCount(), 1u);
  auto* next = static_cast<std::byte*>(arena.Allocate(16));
  EXPECT_EQ(next, small + 208);
}

TEST_F(ArenaTest, RollbackOnAnEmptyArenaKeepsTwoBlocksAndLargeOnesAsSpares) {
  const size_t live_before = engine.heap.LiveBlocks();
  Arena arena(ctx(), 1024, 1024);
  {
    ArenaCheckpoint checkpoint(arena);
    for (int i = 0; i < 5; ++i) arena.Allocate(1000);
    arena.Allocate(5000);
    arena.Allocate(6000);
    EXPECT_EQ(arena.LargeBlockCount(), 2u);
  }
  EXPECT_EQ(arena.FreeBlockCount(), 2u);
  EXPECT_EQ(arena.LargeBlockCount(), 0u);
  EXPECT_EQ(arena.SpareLargeBlockCount(), 2u);
  EXPECT_EQ(arena.SpareLargeBytes(), size_t{5008 + 16 + 6000 + 16});
  EXPECT_EQ(arena.TotalBytes(), 2 * (1024 + 16) + arena.SpareLargeBytes());
  arena.ReleaseSpareBlocks();
  EXPECT_EQ(arena.TotalBytes(), 0u);
  EXPECT_EQ(engine.heap.LiveBlocks(), live_before);
}

TEST_F(ArenaTest, DrawLoopOfLargeBuffersCallsTheHeapOnlyInItsFirstPass) {
  Arena arena(ctx(), 1024, 1024);
  int64_t calls_after_first = 0;
  for (int pass = 0; pass < 10; ++pass) {
    ArenaCheckpoint checkpoint(arena);
    void* image = arena.Allocate(12 << 20);
    void* row = arena.Allocate(6000);
    EXPECT_NE(image, row);
    checkpoint.RollBack();
    if (pass == 0) calls_after_first = engine.heap.CallCount();
  }
  EXPECT_EQ(engine.heap.CallCount(), calls_after_first);
}

// Which spare, if any, a large request takes: the tightest that leaves at most the request's
// own size or kSpareSlack unused; a miss of kSpareReleaseRequest or more frees the spares.
TEST_F(ArenaTest, LargeRequestTakesTheTightestSpareThatServesIt) {
  struct Case {
    std::vector<size_t> spares;
    size_t request;
    bool reused;
    size_t spares_after;
  };
  const Case cases[] = {
      {{5008, 9008}, 5000, true, 1},
      {{9008, 5008}, 5000, true, 1},
      {{4000}, 5000, false, 1},              // too small
      {{size_t{2} << 20}, 20000, false, 1},  // far too big for the request
      {{size_t{1} << 20, 8192}, 300000, false, 0},  // a big miss releases the spares
      {{size_t{600} << 10}, size_t{300} << 10, true, 0},
  };
  for (const Case& c : cases) {
    Arena arena(ctx(), 1024, 1024);
    {
      ArenaCheckpoint checkpoint(arena);
      for (size_t bytes : c.spares) arena.Allocate(bytes);
    }
    ASSERT_EQ(arena.SpareLargeBlockCount(), c.spares.size());
    const int64_t calls = engine.heap.CallCount();
    arena.Allocate(c.request);
    EXPECT_EQ(engine.heap.CallCount() == calls, c.reused) << c.request;
    EXPECT_EQ(arena.SpareLargeBlockCount(), c.spares_after) << c.request;
    EXPECT_EQ(arena.LargeBlockCount(), 1u);
  }
}

TEST_F(ArenaTest, SparesAreBoundedInCountAndBytes) {
  Arena arena(ctx(), 1024, 1024);
  {
    ArenaCheckpoint checkpoint(arena);
    for (size_t i = 0; i < Arena::kSpareLargeBlocks + 4; ++i) arena.Allocate(2000);
  }
  EXPECT_EQ(arena.SpareLargeBlockCount(), Arena::kSpareLargeBlocks);
  {
    ArenaCheckpoint checkpoint(arena);
    for (int i = 0; i < 3; ++i) arena.Allocate(Arena::kSpareLargeBytes / 2);
  }
  EXPECT_LE(arena.SpareLargeBytes(), Arena::kSpareLargeBytes);
  // Under a hard limit, a quarter of it.
  MemoryLimits limits = ctx().Accountant().Limits();
  limits.hard_limit = 400'000;
  limits.counted_block_maximum = 0xFFFFFFFF;
  ctx().Accountant().SetLimits(limits);
  Arena limited(ctx(), 1024, 1024);
  {
    ArenaCheckpoint checkpoint(limited);
    limited.Allocate(60'000);
    limited.Allocate(60'000);
  }
  EXPECT_EQ(limited.SpareLargeBlockCount(), 1u);
}

TEST_F(ArenaTest, ShortMemoryFreesTheSparesAndTriesAgain) {
  Arena arena(ctx(), 1024, 1024);
  {
    ArenaCheckpoint checkpoint(arena);
    arena.Allocate(3000);
  }
  ASSERT_EQ(arena.SpareLargeBlockCount(), 1u);
  engine.heap.FailNext(1 + MemoryAccountant::kAllocationRetries);
  EXPECT_NE(arena.TryAllocate(20000), nullptr);
  EXPECT_EQ(arena.SpareLargeBlockCount(), 0u);
}

// The accountant's purge gives up the blocks every live arena keeps for reuse, whether an
// allocation over the cache budget starts it or it is asked for directly; an arena destroyed
// in between (here the middle one of the accountant's list) is out of its reach.
TEST_F(ArenaTest, PurgeReleasesTheSpareBlocksOfEveryArena) {
  for (const bool over_budget : {false, true}) {
    SCOPED_TRACE(over_budget ? "allocation over the budget" : "purge asked for");
    const size_t live_before = engine.heap.LiveBlocks();
    Arena first(ctx(), 1024, 1024);
    auto gone = std::make_unique<Arena>(ctx(), 1024, 1024);
    Arena last(ctx(), 1024, 1024);
    for (Arena* arena : {&first, gone.get(), &last}) {
      ArenaCheckpoint checkpoint(*arena);
      arena->Allocate(1000);
      arena->Allocate(1000);
      arena->Allocate(3000);
    }
    for (Arena* arena : {&first, &last}) {
      ASSERT_EQ(arena->FreeBlockCount(), 2u);
      ASSERT_EQ(arena->SpareLargeBlockCount(), 1u);
    }
    gone.reset();
    MemoryAccountant& accountant = ctx().Accountant();
    if (over_budget) {
      const MemoryLimits saved = accountant.Limits();
      MemoryLimits limits = saved;
      // Over the budget and, without the spare blocks, over the hard limit too: no working
      // set of caches or spare blocks is kept then.
      limits.cache_budget = 0;
      limits.hard_limit = accountant.BytesInUse() + 32;
      accountant.SetLimits(limits);
      void* block = accountant.Allocate(64);
      accountant.SetLimits(saved);
      ASSERT_NE(block, nullptr);
      accountant.Free(block);
    } else {
      ASSERT_TRUE(accountant.PurgeForRequest(0, /*rerank=*/false));
    }
    for (Arena* arena : {&first, &last}) {
      EXPECT_EQ(arena->FreeBlockCount(), 0u);
      EXPECT_EQ(arena->SpareLargeBlockCount(), 0u);
      EXPECT_EQ(arena->TotalBytes(), 0u);
    }
    EXPECT_EQ(engine.heap.LiveBlocks(), live_before);
  }
}

TEST_F(ArenaTest, CheckpointLoopWithinTwoBlocksCallsTheHeapOnlyInItsFirstPass) {
  Arena arena(ctx(), 1024, 1024);
  int64_t calls_after_first = 0;
  for (int pass = 0; pass < 10; ++pass) {
    ArenaCheckpoint checkpoint(arena);
    arena.Allocate(800);
    arena.Allocate(800);
    checkpoint.RollBack();
    if (pass == 0) calls_after_first = engine.heap.CallCount();
  }
  EXPECT_EQ(engine.heap.CallCount(), calls_after_first);
}

TEST_F(ArenaTest, ThrowBetweenNestedCheckpointAndRollbackRestoresTheArena) {
  Arena arena(ctx(), 1024, 256);
  arena.Allocate(100);
  std::vector<int> destroyed;
  struct Noted {
    Noted(std::vector<int>* log, int id) : log_(log), id_(id) {}
    ~Noted() { log_->push_back(id_); }
    std::vector<int>* log_;
    int id_;
  };
  const size_t total = arena.TotalBytes();
  const size_t remaining = arena.Remaining();
  auto error = testing::CaptureError(ctx(), [&] {
    ArenaCheckpoint outer(arena);
    arena.New<Noted>(&destroyed, 1);
    ArenaCheckpoint inner(arena);
    arena.New<Noted>(&destroyed, 2);
    arena.New<Noted>(&destroyed, 3);
    arena.Allocate(3000);
    arena.Allocate(900);
    ThrowRuntimeError(ctx(), kMalformed);
  });
  ASSERT_TRUE(error.has_value());
  // Objects committed later are destroyed first, each exactly once.
  EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(arena.Remaining(), remaining);
  EXPECT_EQ(arena.LargeBlockCount(), 0u);
  EXPECT_EQ(arena.SpareLargeBlockCount(), 2u);
  EXPECT_LE(arena.TotalBytes(), total + 2 * (1024 + 16) + arena.SpareLargeBytes());
  auto* next = static_cast<std::byte*>(arena.Allocate(16));
  EXPECT_NE(next, nullptr);
}

TEST_F(ArenaTest, CommittedObjectsAreDestroyedByTheirOwnCheckpoint) {
  Arena arena(ctx(), 1024, 256);
  std::vector<int> destroyed;
  struct Noted {
    Noted(std::vector<int>* log, int id) : log_(log), id_(id) {}
    ~Noted() { log_->push_back(id_); }
    std::vector<int>* log_;
    int id_;
  };
  ArenaCheckpoint outer(arena);
  arena.New<Noted>(&destroyed, 1);
  {
    ArenaCheckpoint inner(arena);
    arena.New<Noted>(&destroyed, 2);
  }
  EXPECT_EQ(destroyed, std::vector<int>{2});
  arena.New<Noted>(&destroyed, 3);
  outer.RollBack();
  EXPECT_EQ(destroyed, (std::vector<int>{2, 3, 1}));
  outer.RollBack();  // harmless
  EXPECT_EQ(destroyed.size(), 3u);
}

TEST_F(ArenaTest, ObjectsLeftAtDestructionAreDestroyedWithTheArena) {
  const size_t live_before = engine.heap.LiveBlocks();
  std::vector<int> destroyed;
  struct Noted {
    explicit Noted(std::vector<int>* log) : log_(log) {}
    ~Noted() { log_->push_back(1); }
    std::vector<int>* log_;
  };
  {
    Arena arena(ctx(), 1024, 256);
    arena.New<Noted>(&destroyed);
  }
  EXPECT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(engine.heap.LiveBlocks(), live_before);
}

TEST_F(ArenaTest, FailedRequestLeavesTheArenaUnchangedAndTryAllocateAnswersNull) {
  Arena arena(ctx(), 1024, 256);
  arena.Allocate(1000);
  const size_t total = arena.TotalBytes();
  const size_t remaining = arena.Remaining();
  engine.heap.FailAlways(true);
  EXPECT_EQ(arena.TryAllocate(500), nullptr);
  EXPECT_EQ(arena.TryAllocate(100), nullptr);
  EXPECT_RUNTIME_ERROR(ctx(), arena.Allocate(100), kOutOfMemory);
  EXPECT_EQ(arena.TotalBytes(), total);
  EXPECT_EQ(arena.Remaining(), remaining);
  EXPECT_EQ(arena.TryAllocate(SIZE_MAX), nullptr);
}

TEST_F(ArenaTest, ClearEmptiesTheArenaForReuse) {
  Arena arena(ctx(), 1024, 256);
  arena.Allocate(1000);
  arena.Allocate(1000);
  arena.Allocate(5000);
  arena.Clear();
  EXPECT_EQ(arena.TotalBytes(), 0u);
  EXPECT_NE(arena.Allocate(10), nullptr);
}

}  // namespace
}  // namespace scryva
