#include "platform/heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/sanitizer.h"

namespace scryva::platform {

namespace {

constexpr size_t kSmallPage = 4096;

bool IsHugePageAligned(const void* block) {
  return (reinterpret_cast<uintptr_t>(block) & (SystemHeap::kHugePage - 1)) == 0;
}

}  // namespace

size_t SystemHeap::MappedBytes(size_t n) {
  // Only whole huge pages can be huge. A tail of at least half a huge page is mapped as a
  // whole one, which spends at most half of it to save hundreds of faults; a shorter tail
  // stays in small pages.
  const size_t small = (n + kSmallPage - 1) & ~(kSmallPage - 1);
  const size_t tail = small & (kHugePage - 1);
  return tail >= kHugePage / 2 ? small - tail + kHugePage : small;
}

SystemHeap::SystemHeap() {
  // The settings are the process's; every heap sets the same. (A sanitizer's allocator
  // ignores them.)
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlock));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeBytes));
}

SystemHeap::~SystemHeap() {
  for (const auto& [block, size] : mapped_) munmap(const_cast<void*>(block), size);
}

void* SystemHeap::Allocate(size_t n) {
  // The sanitizer watches only the C library's blocks: its builds keep every block there.
  if (!kAddressSanitizer && n >= kLargeBlock) {
    if (void* block = MapLargeBlock(n)) return block;
  }
  return std::malloc(n);
}

void* SystemHeap::MapLargeBlock(size_t n) {
  if (n > SIZE_MAX / 2) return nullptr;
  const size_t size = MappedBytes(n);
  // Map a huge page more than needed, then give back what lies before the first huge-page
  // boundary and after the block.
  const size_t span = size + kHugePage;
  void* mapping = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapping);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned != start) munmap(mapping, aligned - start);
  const uintptr_t end = aligned + size;
  if (end != start + span) munmap(reinterpret_cast<void*>(end), start + span - end);
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, size & ~(kHugePage - 1), MADV_HUGEPAGE);
  try {
    const std::lock_guard<std::mutex> lock(mutex_);
    mapped_.emplace(block, size);
  } catch (const std::bad_alloc&) {
    munmap(block, size);
    return nullptr;
  }
  return block;
}

size_t SystemHeap::MappedSize(const void* block) {
  // The C library's blocks rarely start on a huge-page boundary; only those that do need the
  // look-up.
  if (block == nullptr || !IsHugePageAligned(block)) return 0;
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = mapped_.find(block);
  return found == mapped_.end() ? 0 : found->second;
}

size_t SystemHeap::BlockSize(const void* block) {
  if (block == nullptr) return 0;
  if (const size_t size = MappedSize(block)) return size;
  return malloc_usable_size(const_cast<void*>(block));
}

void SystemHeap::Free(void* block) {
  if (const size_t size = MappedSize(block)) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      mapped_.erase(block);
    }
    munmap(block, size);
    return;
  }
  std::free(block);
}

}  // namespace scryva::platform
