#include "runtime/chunked_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/task.h"
#include "tests/support/counted_blob.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using IntSequence = ChunkedSequence<int>;

class ChunkedSequenceTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  // Builds a heap sequence of 0 .. count - 1.
  void Fill(IntSequence& sequence, int count) {
    EXPECT_NO_ENGINE_ERROR(ctx(), for (int i = 0; i < count; ++i) sequence.PushBack(i));
  }
  static std::vector<int> Contents(const IntSequence& sequence) {
    return std::vector<int>(sequence.begin(), sequence.end());
  }

  testing::TestEngine engine;
};

TEST_F(ChunkedSequenceTest, FillingABlocksLastSlotAddsTheNextBlock) {
  testing::RunInEngine(ctx(), [&] {
    const int64_t calls_before = engine.heap.CallCount();
    IntSequence sequence(ctx(), 4);
    EXPECT_EQ(engine.heap.CallCount(), calls_before + 1);  // the first block
    for (int i = 0; i < 3; ++i) sequence.PushBack(i);
    EXPECT_EQ(engine.heap.CallCount(), calls_before + 1);
    EXPECT_EQ(sequence.BlockCount(), 1u);
    sequence.PushBack(3);  // the last slot of the first block
    EXPECT_EQ(engine.heap.CallCount(), calls_before + 2);
    EXPECT_EQ(sequence.BlockCount(), 2u);
    // The end is the second block's first slot, never the first block's end.
    EXPECT_NE(sequence.end().BlockOf(), sequence.begin().BlockOf());
    EXPECT_EQ(sequence.end().Element(), sequence.end().BlockOf()->Begin());
    EXPECT_EQ(sequence.Count(), 4u);
    EXPECT_EQ(Contents(sequence), (std::vector<int>{0, 1, 2, 3}));
  });
}

TEST_F(ChunkedSequenceTest, PoppedBlocksAreReusedUpToTheHighWaterMark) {
  testing::RunInEngine(ctx(), [&] {
    IntSequence sequence(ctx(), 10);
    Fill(sequence, 25);
    EXPECT_EQ(sequence.BlockCount(), 3u);
    const int* third_element = &sequence.At(3);
    while (!sequence.IsEmpty()) sequence.PopBack();
    EXPECT_EQ(sequence.BlockCount(), 3u);
    const int64_t calls = engine.heap.CallCount();
    Fill(sequence, 29);
    EXPECT_EQ(engine.heap.CallCount(), calls);  // no allocation below the old level
    EXPECT_EQ(&sequence.At(3), third_element);  // the same slots again
    sequence.PushBack(29);                      // fills the third block: a fourth is needed
    EXPECT_EQ(engine.heap.CallCount(), calls + 1);
    sequence.Clear();
    EXPECT_EQ(sequence.Count(), 0u);
    EXPECT_EQ(sequence.BlockCount(), 4u);
  });
}

TEST_F(ChunkedSequenceTest, IteratorsWalkAcrossBlocks) {
  testing::RunInEngine(ctx(), [&] {
    IntSequence sequence(ctx(), 3);
    Fill(sequence, 10);
    for (int n = 0; n <= 10; ++n) {
      IntSequence::Iterator it = sequence.begin();
      it.Advance(n);
      if (n < 10) {
        EXPECT_EQ(*it, n);
      } else {
        EXPECT_EQ(it, sequence.end());
      }
      EXPECT_EQ(Distance(it, sequence.begin()), n);
      // And back again.
      IntSequence::Iterator back = it;
      back.Advance(-n);
      EXPECT_EQ(back, sequence.begin());
    }
    // Advancing by exactly what is left in a block lands on the next block's first element.
    IntSequence::Iterator it = sequence.begin();
    ++it;
    it.Advance(2);
    EXPECT_EQ(*it, 3);
    EXPECT_EQ(it.Element(), it.BlockOf()->Begin());
    --it;
    EXPECT_EQ(*it, 2);
    EXPECT_EQ(Distance(sequence.end(), sequence.begin()), 10);
    const IntSequence& view = sequence;
    EXPECT_EQ(std::find(view.begin(), view.end(), 7).Element(), &sequence.At(7));
  });
}

TEST_F(ChunkedSequenceTest, EraseRangeMovesTheTailDown) {
  struct Case {
    int first, last;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {4, 4, {0, 1, 2, 3, 4, 5, 6, 7}},  // nothing
      {1, 3, {0, 3, 4, 5, 6, 7}},
      {2, 7, {0, 1, 7}},                  // across blocks
      {5, 8, {0, 1, 2, 3, 4}},            // the last three: only popped
      {0, 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    testing::RunInEngine(ctx(), [&] {
      IntSequence sequence(ctx(), 3);
      Fill(sequence, 8);
      IntSequence::Iterator first = sequence.begin();
      first.Advance(c.first);
      IntSequence::Iterator last = sequence.begin();
      last.Advance(c.last);
      sequence.EraseRange(first, last);
      EXPECT_EQ(Contents(sequence), c.expected);
      EXPECT_EQ(sequence.Count(), c.expected.size());
      sequence.PushBack(42);  // the end is still sound
      EXPECT_EQ(sequence.Back(), 42);
    });
  }
}

// Elements move one by one as whole objects, whatever their size: a 4 KB element is no
// different from an int.
TEST_F(ChunkedSequenceTest, LargeElementsMoveWhole) {
  struct Page {
    int number;
    uint8_t bytes[4096];
  };
  testing::RunInEngine(ctx(), [&] {
    ChunkedSequence<Page> sequence(ctx(), 2);
    for (int i = 0; i < 5; ++i) {
      Page& page = sequence.EmplaceBack();
      page.number = i;
      std::fill(std::begin(page.bytes), std::end(page.bytes), static_cast<uint8_t>(i));
    }
    auto first = sequence.begin();
    first.Advance(1);
    auto last = sequence.begin();
    last.Advance(3);
    sequence.EraseRange(first, last);
    std::vector<int> numbers;
    for (const Page& page : sequence) {
      numbers.push_back(page.number);
      EXPECT_TRUE(std::all_of(std::begin(page.bytes), std::end(page.bytes),
                              [&](uint8_t b) { return b == page.number; }));
    }
    EXPECT_EQ(numbers, (std::vector<int>{0, 3, 4}));
  });
}

TEST_F(ChunkedSequenceTest, ErasedAndDestroyedElementsReleaseWhatTheyOwn) {
  int deletions = 0;
  testing::RunInEngine(ctx(), [&] {
    ChunkedSequence<CountedHandle<testing::CountedBlob>> sequence(ctx(), 2);
    for (int i = 0; i < 6; ++i) {
      sequence.PushBack(MakeCounted<testing::CountedBlob>(ctx(), ctx(), 4, &deletions, i));
    }
    auto first = sequence.begin();
    first.Advance(1);
    auto last = sequence.begin();
    last.Advance(3);
    sequence.EraseRange(first, last);
    EXPECT_EQ(deletions, 2);
    std::vector<int> tags;
    for (const auto& handle : sequence) tags.push_back(handle->Tag());
    EXPECT_EQ(tags, (std::vector<int>{0, 3, 4, 5}));
    sequence.PopBack();
    EXPECT_EQ(deletions, 3);
  });
  EXPECT_EQ(deletions, 6);
}

TEST_F(ChunkedSequenceTest, UpperBoundTreatsTheLastElementAsCatchAll) {
  struct Keyed {
    int key;
    int payload;
  };
  auto key_of = [](const Keyed& element) { return element.key; };
  struct Case {
    int value;
    int expected_key;
  };
  const Case cases[] = {{7, 10}, {20, 15}, {4, 5}, {5, 10}, {10, 15}, {15, 15}};
  for (const size_t per_block : {size_t{1}, size_t{2}, size_t{10}}) {
    testing::RunInEngine(ctx(), [&] {
      ChunkedSequence<Keyed> sequence(ctx(), per_block);
      for (int key : {5, 10, 15}) sequence.PushBack({key, key * 2});
      for (const Case& c : cases) {
        EXPECT_EQ(sequence.UpperBound(c.value, key_of)->key, c.expected_key)
            << "value " << c.value << ", " << per_block << " per block";
      }
      ChunkedSequence<Keyed> empty(ctx(), per_block);
      EXPECT_EQ(empty.UpperBound(1, key_of), empty.end());
    });
  }
}

// Reads by index must not walk the chain from its first block: loops that read long
// sequences by index (an array of 65,000 widths, a subpath of 100,000 segments) would be
// quadratic. The links that a read takes are counted, for every index, at several lengths,
// also after pops have left spare blocks behind the end.
TEST_F(ChunkedSequenceTest, IndexedReadsTakeLogarithmicallyManyLinks) {
  for (const size_t per_block : {size_t{1}, size_t{3}, size_t{10}}) {
    testing::RunInEngine(ctx(), [&] {
      IntSequence sequence(ctx(), per_block);
      const auto check_all = [&](int count) {
        const size_t blocks = (static_cast<size_t>(count) - 1) / per_block + 1;
        const size_t bound = 3 * static_cast<size_t>(std::bit_width(blocks)) + 2;
        size_t worst = 0;
        for (int i = 0; i < count; ++i) {
          const auto index = static_cast<size_t>(i);
          ASSERT_EQ(sequence.At(index), i) << per_block << " per block";
          worst = std::max(worst, sequence.LinksToIndex(index));
        }
        EXPECT_LE(worst, bound) << count << " elements, " << per_block << " per block";
        EXPECT_EQ(Distance(sequence.end(), sequence.begin()), count);
      };
      for (int i = 0; i < 20'000; ++i) sequence.PushBack(i);
      check_all(20'000);
      while (sequence.Count() > 5'001) sequence.PopBack();
      check_all(5'001);
      for (int i = 5'001; i < 12'000; ++i) sequence.PushBack(i);
      check_all(12'000);
    });
  }
}

TEST_F(ChunkedSequenceTest, UpperBoundOfALongSequenceFindsTheBlockBySearch) {
  struct Keyed {
    int key;
  };
  auto key_of = [](const Keyed& element) { return element.key; };
  testing::RunInEngine(ctx(), [&] {
    ChunkedSequence<Keyed> sequence(ctx(), 7);
    for (int i = 0; i < 5'000; ++i) sequence.PushBack({2 * i});  // 0, 2, ..., 9998
    for (int value = -1; value <= 10'001; ++value) {
      const int expected = value < 0 ? 0 : std::min(9'998, (value / 2 + 1) * 2);
      ASSERT_EQ(sequence.UpperBound(value, key_of)->key, expected) << "value " << value;
    }
  });
}

TEST_F(ChunkedSequenceTest, CheckedAccessRaisesMalformedData) {
  IntSequence* sequence = nullptr;
  EXPECT_NO_ENGINE_ERROR(ctx(), sequence = NewAccounted<IntSequence>(ctx(), ctx(), 4));
  EXPECT_RUNTIME_ERROR(ctx(), sequence->PopBackChecked(), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx(), sequence->BackChecked(), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx(), sequence->AtChecked(0), kMalformed);
  Fill(*sequence, 6);
  EXPECT_RUNTIME_ERROR(ctx(), sequence->AtChecked(6), kMalformed);
  EXPECT_NO_ENGINE_ERROR(ctx(), EXPECT_EQ(sequence->AtChecked(5), 5));
  EXPECT_NO_ENGINE_ERROR(ctx(), sequence->PopBackChecked());
  EXPECT_EQ(sequence->Count(), 5u);
  DeleteAccounted(ctx(), sequence);
  EXPECT_RUNTIME_ERROR(ctx(), IntSequence(ctx(), 0), kOutOfRange);
}

TEST_F(ChunkedSequenceTest, FailedBlockAllocationLeavesTheSequenceAsItWas) {
  testing::RunInEngine(ctx(), [&] {
    IntSequence sequence(ctx(), 2);
    sequence.PushBack(1);
    engine.heap.FailAlways(true);
    EXPECT_RUNTIME_ERROR(ctx(), sequence.PushBack(2), kOutOfMemory);
    engine.heap.FailAlways(false);
    EXPECT_EQ(sequence.Count(), 1u);
    EXPECT_EQ(sequence.BlockCount(), 1u);
    EXPECT_EQ(Contents(sequence), std::vector<int>{1});
    sequence.PushBack(2);
    sequence.PushBack(3);
    EXPECT_EQ(Contents(sequence), (std::vector<int>{1, 2, 3}));
  });
  const uint64_t in_use = ctx().Accountant().BytesInUse();
  testing::RunInEngine(ctx(), [&] {
    IntSequence sequence(ctx(), 2);
    Fill(sequence, 9);
  });
  EXPECT_EQ(ctx().Accountant().BytesInUse(), in_use);  // every block freed
}

TEST_F(ChunkedSequenceTest, CopiesAreIndependentAndMovedFromSequencesStayUsable) {
  testing::RunInEngine(ctx(), [&] {
    IntSequence source(ctx(), 3);
    Fill(source, 7);
    IntSequence copy(source);
    EXPECT_EQ(copy.ElementsPerBlock(), 3u);
    copy.PushBack(100);
    copy.At(0) = -1;
    EXPECT_EQ(Contents(source), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Contents(copy), (std::vector<int>{-1, 1, 2, 3, 4, 5, 6, 100}));

    IntSequence moved(std::move(source));
    EXPECT_EQ(moved.Count(), 7u);
    EXPECT_EQ(source.Count(), 0u);
    EXPECT_TRUE(source.begin() == source.end());
    source.PushBack(5);  // takes a first block again
    EXPECT_EQ(Contents(source), std::vector<int>{5});

    moved.Swap(copy);
    EXPECT_EQ(moved.Count(), 8u);
    EXPECT_EQ(copy.Count(), 7u);
    copy = moved;
    EXPECT_EQ(Contents(copy), Contents(moved));
  });
}

TEST_F(ChunkedSequenceTest, ArenaSequencesTakeTheirBlocksFromTheArena) {
  int deletions = 0;
  testing::RunInEngine(ctx(), [&] {
    Arena& arena = ctx().CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    {
      ChunkedSequence<CountedHandle<testing::CountedBlob>> sequence(arena, 4);
      for (int i = 0; i < 9; ++i) {
        sequence.PushBack(MakeCounted<testing::CountedBlob>(ctx(), ctx(), 0, &deletions, i));
      }
      EXPECT_EQ(sequence.BlockCount(), 3u);
      EXPECT_GT(arena.TotalBytes(), 0u);
    }
    EXPECT_EQ(deletions, 9);  // elements are destroyed with the sequence
    const size_t total = arena.TotalBytes();
    {
      ChunkedSequence<int> plain(arena, 4);
      for (int i = 0; i < 9; ++i) plain.PushBack(i);
    }
    EXPECT_GE(arena.TotalBytes(), total);  // the arena keeps what it handed out
  });
}

}  // namespace
}  // namespace scryva
