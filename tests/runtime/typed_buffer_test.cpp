#include "runtime/typed_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/arena.h"
#include "runtime/small_int_array.h"
#include "runtime/task.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class TypedBufferTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(TypedBufferTest, CapacityIsTheSizeTimesTheElementSize) {
  testing::RunInEngine(ctx(), [&] {
    const uint64_t in_use = ctx().Accountant().BytesInUse();
    IntArray ints(ctx(), 10);
    EXPECT_EQ(ints.Size(), 10u);
    EXPECT_EQ(ints.CapacityBytes(), 40u);
    EXPECT_EQ(ctx().Accountant().BytesInUse(), in_use + 40);
    PairArray pairs(ctx(), 3);
    EXPECT_EQ(pairs.CapacityBytes(), 24u);
    WordArray none(ctx(), 0);
    EXPECT_EQ(none.Data(), nullptr);
    ints.Resize(0);
    EXPECT_EQ(ints.Data(), nullptr);
    EXPECT_EQ(ctx().Accountant().BytesInUse(), in_use + 24);
  });
}

TEST_F(TypedBufferTest, ResizeKeepKeepsTheLeadingBytes) {
  testing::RunInEngine(ctx(), [&] {
    ByteBuffer buffer(ctx(), 8);
    std::memcpy(buffer.Data(), "abcdefgh", 8);
    const uint8_t* data = buffer.Data();
    buffer.ResizeKeep(8);  // the same capacity: nothing happens
    EXPECT_EQ(buffer.Data(), data);
    buffer.ResizeKeep(3);
    EXPECT_EQ(buffer.Size(), 3u);
    EXPECT_EQ(std::memcmp(buffer.Data(), "abc", 3), 0);
    buffer.ResizeKeep(6);
    EXPECT_EQ(std::memcmp(buffer.Data(), "abc", 3), 0);
    const int64_t calls = engine.heap.CallCount();
    buffer.Resize(6);  // fresh storage, contents not kept
    EXPECT_EQ(engine.heap.CallCount(), calls + 1);
    EXPECT_EQ(buffer.Size(), 6u);
  });
}

TEST_F(TypedBufferTest, CopiesAreDeepAndAFailedCopyChangesNothing) {
  testing::RunInEngine(ctx(), [&] {
    ByteBuffer source(ctx(), 4);
    std::memcpy(source.Data(), "wxyz", 4);
    ByteBuffer target(ctx(), 2);
    std::memcpy(target.Data(), "ok", 2);
    target = source;
    EXPECT_NE(target.Data(), source.Data());
    EXPECT_EQ(std::memcmp(target.Data(), "wxyz", 4), 0);

    ByteBuffer other(ctx(), 2);
    std::memcpy(other.Data(), "no", 2);
    const uint8_t* data = other.Data();
    engine.heap.FailAlways(true);
    EXPECT_RUNTIME_ERROR(ctx(), other = source, kOutOfMemory);
    EXPECT_RUNTIME_ERROR(ctx(), other.Resize(10), kOutOfMemory);
    engine.heap.FailAlways(false);
    EXPECT_EQ(other.Data(), data);
    EXPECT_EQ(other.Size(), 2u);
    EXPECT_EQ(std::memcmp(other.Data(), "no", 2), 0);
  });
}

TEST_F(TypedBufferTest, SizesThatOverflowRaiseOutOfRange) {
  EXPECT_RUNTIME_ERROR(ctx(), IntArray(ctx(), SIZE_MAX / 2), kOutOfRange);
  EXPECT_RUNTIME_ERROR(ctx(), PairArray(ctx(), SIZE_MAX / 4), kOutOfRange);
}

TEST_F(TypedBufferTest, HeapAndArenaBuffersSwap) {
  testing::RunInEngine(ctx(), [&] {
    Arena& arena = ctx().CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const void* heap_block = nullptr;
    {
      ByteBuffer on_arena(arena, 5);
      std::memcpy(on_arena.Data(), "arena", 5);
      ByteBuffer on_heap(ctx(), 4);
      std::memcpy(on_heap.Data(), "heap", 4);
      heap_block = on_heap.Data();
      on_arena.Swap(on_heap);
      EXPECT_EQ(std::memcmp(on_arena.Data(), "heap", 4), 0);
      EXPECT_TRUE(on_heap.Storage().IsArena());
      EXPECT_FALSE(on_arena.Storage().IsArena());
    }
    // The heap block went back to the heap with the buffer that held it last.
    EXPECT_EQ(engine.heap.BlockSize(heap_block), 0u);
  });
}

TEST_F(TypedBufferTest, SmallIntArrayUsesInlineStorageUpToItsSize) {
  testing::RunInEngine(ctx(), [&] {
    SmallIntArray<8> array(ctx(), 9);
    EXPECT_FALSE(array.UsesInlineStorage());
    const uint64_t with_heap = ctx().Accountant().BytesInUse();
    array.Resize(8);
    EXPECT_TRUE(array.UsesInlineStorage());
    EXPECT_EQ(ctx().Accountant().BytesInUse(), with_heap - 9 * sizeof(int32_t));
    for (int i = 0; i < 8; ++i) array[i] = i;
    const int64_t calls = engine.heap.CallCount();
    array.Resize(9);
    EXPECT_EQ(engine.heap.CallCount(), calls + 1);
    EXPECT_FALSE(array.UsesInlineStorage());
    array.Resize(0);
    EXPECT_EQ(array.Data(), nullptr);
  });
}

TEST_F(TypedBufferTest, SmallIntArraySwapsInlineAndHeapContents) {
  testing::RunInEngine(ctx(), [&] {
    SmallIntArray<4> small(ctx(), 2);
    small[0] = 1;
    small[1] = 2;
    SmallIntArray<4> large(ctx(), 6);
    for (int i = 0; i < 6; ++i) large[i] = 10 + i;
    const int32_t* heap_data = large.Data();
    small.Swap(large);
    EXPECT_EQ(small.Count(), 6u);
    EXPECT_EQ(small.Data(), heap_data);  // heap storage moves by pointer
    EXPECT_EQ(small[5], 15);
    ASSERT_EQ(large.Count(), 2u);
    EXPECT_TRUE(large.UsesInlineStorage());
    EXPECT_EQ(large[0], 1);
    EXPECT_EQ(large[1], 2);
    SmallIntArray<4> copy(large);
    EXPECT_EQ(copy[1], 2);
    EXPECT_NE(copy.Data(), large.Data());
  });
}

}  // namespace
}  // namespace scryva
