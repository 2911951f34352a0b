#include "platform/test_heap.h"

#include <gtest/gtest.h>

namespace scryva::platform {
namespace {

TEST(TestHeapTest, ReportsExactSizesAndFailsOnDemand) {
  TestHeap heap;
  void* a = heap.Allocate(13);
  EXPECT_EQ(heap.BlockSize(a), 13u);
  heap.FailNext(1);
  EXPECT_EQ(heap.Allocate(4), nullptr);
  void* b = heap.Allocate(4);
  EXPECT_NE(b, nullptr);
  heap.FailAfter(1);
  void* c = heap.Allocate(1);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(heap.Allocate(1), nullptr);
  heap.ClearFailures();
  EXPECT_EQ(heap.LiveBlocks(), 3u);
  EXPECT_EQ(heap.LiveBytes(), 18u);
  heap.Free(a);
  heap.Free(b);
  heap.Free(c);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
  EXPECT_EQ(heap.Requests().size(), 5u);
}

TEST(SystemHeapTest, BlockSizeCoversTheRequest) {
  SystemHeap heap;
  void* block = heap.Allocate(100);
  EXPECT_GE(heap.BlockSize(block), 100u);
  heap.Free(block);
}

}  // namespace
}  // namespace scryva::platform
