#include "platform/test_heap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/heap.h"
#include "platform/sanitizer.h"

#include <sys/resource.h>

#include <cstring>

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

// Large blocks are mapped apart from the C library's; sizes on both sides of the threshold and
// of the tail rounding must all report a size that covers the request and be writable to
// their last byte, whatever order they are freed in.
TEST(SystemHeapTest, BlocksOfEverySizeCoverTheirRequest) {
  constexpr size_t kHuge = SystemHeap::kHugePage;
  const size_t sizes[] = {1,        4096,         SystemHeap::kLargeBlock - 1,
                          kHuge,    kHuge + 1,    kHuge + kHuge / 2 - 1,
                          kHuge + kHuge / 2, 3 * kHuge - 4096, 816 * 1056 * 4};
  SystemHeap heap;
  std::vector<std::pair<uint8_t*, size_t>> blocks;
  for (const size_t n : sizes) {
    auto* block = static_cast<uint8_t*>(heap.Allocate(n));
    ASSERT_NE(block, nullptr) << n;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << n;
    const size_t size = heap.BlockSize(block);
    EXPECT_GE(size, n);
    // The rounding of a large block spends at most half a huge page beyond its small pages.
    if (n >= SystemHeap::kLargeBlock) {
      EXPECT_LE(size, n + kHuge / 2 + 4096) << n;
    }
    block[0] = 1;
    block[n - 1] = 2;
    blocks.emplace_back(block, n);
  }
  for (size_t i = 0; i < blocks.size(); i += 2) heap.Free(blocks[i].first);
  for (size_t i = 1; i < blocks.size(); i += 2) {
    EXPECT_EQ(blocks[i].first[blocks[i].second - 1], 2) << blocks[i].second;
    heap.Free(blocks[i].first);
  }
  heap.Free(nullptr);
  EXPECT_EQ(heap.BlockSize(nullptr), 0u);
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Writes `total` bytes in blocks of `block` bytes, frees them all, then does it again: the
// second round finds the memory the first gave back still there, instead of faulting every
// page in again (each fault costs about what drawing a line of text does).
TEST(SystemHeapTest, MemoryFreedIsReusedWithoutFaultingItInAgain) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator keeps its own policy";
  constexpr size_t kTotal = size_t{16} << 20;
  constexpr size_t kPages = kTotal / 4096;
  SystemHeap heap;
  for (const size_t block : {size_t{16} << 10, size_t{256} << 10, size_t{1} << 20}) {
    long second_round = 0;
    for (int round = 0; round < 2; ++round) {
      std::vector<void*> blocks;
      const long before = MinorFaults();
      for (size_t written = 0; written < kTotal; written += block) {
        void* b = heap.Allocate(block);
        ASSERT_NE(b, nullptr);
        std::memset(b, 1, block);
        blocks.push_back(b);
      }
      second_round = MinorFaults() - before;
      for (void* b : blocks) heap.Free(b);
    }
    EXPECT_LT(second_round, static_cast<long>(kPages / 8))
        << "blocks of " << block << " bytes: " << second_round << " faults for " << kPages
        << " pages written again";
  }
}

}  // namespace
}  // namespace scryva::platform
