#include "runtime/heap_vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/task.h"
#include "tests/support/counted_blob.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// Counts the moves made of it, to show how much work growth costs.
struct MoveCounter {
  explicit MoveCounter(int v = 0, int* counter = nullptr) : value(v), moves(counter) {}
  MoveCounter(const MoveCounter&) = default;
  MoveCounter(MoveCounter&& other) noexcept : value(other.value), moves(other.moves) {
    if (moves != nullptr) ++*moves;
  }
  MoveCounter& operator=(const MoveCounter&) = default;
  MoveCounter& operator=(MoveCounter&& other) noexcept {
    value = other.value;
    moves = other.moves;
    if (moves != nullptr) ++*moves;
    return *this;
  }
  int value;
  int* moves;
};

class HeapVectorTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  template <class V>
  static std::vector<int> Contents(const V& vector) {
    return std::vector<int>(vector.begin(), vector.end());
  }
  testing::TestEngine engine;
};

TEST_F(HeapVectorTest, SmallVectorsGrowByElevenThenByHalf) {
  testing::RunInEngine(ctx(), [&] {
    HeapVector<int> vector(ctx());
    EXPECT_EQ(vector.Capacity(), 0u);
    std::vector<size_t> capacities;
    for (int i = 0; i < 120; ++i) {
      vector.PushBack(i);
      if (capacities.empty() || capacities.back() != vector.Capacity()) {
        capacities.push_back(vector.Capacity());
      }
    }
    // 11 on the first append, 22 on the twelfth, 33 on the twenty-third; then half the size.
    EXPECT_EQ(capacities, (std::vector<size_t>{11, 22, 33, 49, 73, 109, 163}));
    EXPECT_EQ(vector.Size(), 120u);
    for (int i = 0; i < 120; ++i) ASSERT_EQ(vector[i], i);
  });
}

// A million appends take a few dozen reallocations and a few moves per element, where
// growing by eleven each time would take some 90,000 reallocations and billions of moves.
TEST_F(HeapVectorTest, LargeVectorsGrowInAmortisedConstantTime) {
  constexpr int kElements = 1'000'000;
  int moves = 0;
  testing::RunInEngine(ctx(), [&] {
    HeapVector<MoveCounter> vector(ctx());
    const int64_t calls = engine.heap.CallCount();
    for (int i = 0; i < kElements; ++i) vector.EmplaceBack(i, &moves);
    EXPECT_LT(engine.heap.CallCount() - calls, 40);
    EXPECT_LT(moves, 3 * kElements);
    EXPECT_EQ(vector.Back().value, kElements - 1);
  });
}

TEST_F(HeapVectorTest, InsertionsAppendThenMoveDown) {
  testing::RunInEngine(ctx(), [&] {
    HeapVector<int> vector(ctx());
    vector.PushBack(1);
    vector.PushBack(2);
    vector.PushFront(9);
    EXPECT_EQ(Contents(vector), (std::vector<int>{9, 1, 2}));
    vector.Insert(3, 7);
    vector.Insert(1, 8);
    EXPECT_EQ(Contents(vector), (std::vector<int>{9, 8, 1, 2, 7}));
  });
  struct Case {
    size_t index, copies;
    std::vector<int> expected;
    size_t capacity;
  };
  const Case cases[] = {
      {1, 0, {1, 2, 3}, 3},           // nothing happens
      {1, 2, {1, 0, 0, 2, 3}, 5},     // room for exactly size + n
      {0, 1, {0, 1, 2, 3}, 4},
      {3, 3, {1, 2, 3, 0, 0, 0}, 6},
  };
  for (const Case& c : cases) {
    testing::RunInEngine(ctx(), [&] {
      HeapVector<int> vector(ctx(), 3);
      for (int v : {1, 2, 3}) vector.PushBack(v);
      vector.InsertCopies(c.index, c.copies, 0);
      EXPECT_EQ(Contents(vector), c.expected) << c.index << " " << c.copies;
      EXPECT_EQ(vector.Capacity(), c.capacity);
    });
  }
}

TEST_F(HeapVectorTest, AppendingAnElementOfTheVectorItselfSurvivesGrowth) {
  testing::RunInEngine(ctx(), [&] {
    HeapVector<std::string> vector(ctx(), 1);
    vector.PushBack(std::string(40, 'a'));  // long enough to live on the heap
    vector.PushBack(vector[0]);             // full: the storage moves during this append
    vector.InsertCopies(1, 3, vector[1]);
    ASSERT_EQ(vector.Size(), 5u);
    for (const std::string& s : vector) EXPECT_EQ(s, std::string(40, 'a'));
  });
}

TEST_F(HeapVectorTest, EraseRangeMovesDownAndReleasesTheErased) {
  int deletions = 0;
  testing::RunInEngine(ctx(), [&] {
    HeapVector<CountedHandle<testing::CountedBlob>> vector(ctx());
    for (int i = 0; i < 6; ++i) {
      vector.PushBack(MakeCounted<testing::CountedBlob>(ctx(), ctx(), 0, &deletions, i));
    }
    vector.EraseRange(1, 4);
    EXPECT_EQ(deletions, 3);
    ASSERT_EQ(vector.Size(), 3u);
    EXPECT_EQ(vector[0]->Tag(), 0);
    EXPECT_EQ(vector[1]->Tag(), 4);
    EXPECT_EQ(vector[2]->Tag(), 5);
    EXPECT_EQ(vector[1]->ReferenceCount(), 1);
    vector.EraseRange(2, 2);
    EXPECT_EQ(vector.Size(), 3u);
  });
  EXPECT_EQ(deletions, 6);
}

TEST_F(HeapVectorTest, FailedGrowthLeavesTheVectorAsItWas) {
  testing::RunInEngine(ctx(), [&] {
    HeapVector<int> vector(ctx());
    for (int i = 0; i < 11; ++i) vector.PushBack(i);
    const int* data = vector.Data();
    engine.heap.FailAlways(true);
    EXPECT_RUNTIME_ERROR(ctx(), vector.PushBack(11), kOutOfMemory);
    EXPECT_RUNTIME_ERROR(ctx(), vector.Reserve(100), kOutOfMemory);
    EXPECT_RUNTIME_ERROR(ctx(), HeapVector<int> copy(vector), kOutOfMemory);
    engine.heap.FailAlways(false);
    EXPECT_EQ(vector.Data(), data);
    EXPECT_EQ(vector.Size(), 11u);
    EXPECT_EQ(vector.Capacity(), 11u);
    EXPECT_EQ(vector[10], 10);
  });
}

TEST_F(HeapVectorTest, CopiesTakeExactlyTheSourcesSize) {
  testing::RunInEngine(ctx(), [&] {
    HeapVector<int> source(ctx());
    for (int i = 0; i < 13; ++i) source.PushBack(i);
    EXPECT_EQ(source.Capacity(), 22u);
    HeapVector<int> copy(source);
    EXPECT_EQ(copy.Capacity(), 13u);
    EXPECT_EQ(Contents(copy), Contents(source));
    copy[0] = 99;
    EXPECT_EQ(source[0], 0);
    HeapVector<int> moved(std::move(copy));
    EXPECT_EQ(moved[0], 99);
    EXPECT_EQ(copy.Size(), 0u);
    source = moved;
    EXPECT_EQ(source[0], 99);
  });
}

TEST_F(HeapVectorTest, ArenaVectorsLeaveOldStorageInTheArena) {
  int deletions = 0;
  testing::RunInEngine(ctx(), [&] {
    Arena& arena = ctx().CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    {
      ArenaVector<CountedHandle<testing::CountedBlob>> vector(arena);
      for (int i = 0; i < 30; ++i) {
        vector.PushBack(MakeCounted<testing::CountedBlob>(ctx(), ctx(), 0, &deletions, i));
      }
      EXPECT_EQ(vector.Capacity(), 33u);
      EXPECT_EQ(vector[29]->Tag(), 29);
      EXPECT_GT(arena.TotalBytes(), 0u);
    }
    EXPECT_EQ(deletions, 30);
  });
}

}  // namespace
}  // namespace scryva
