#pragma once
// The process heap as the engine sees it: allocate, ask a block's size, free.

#include <cstddef>
#include <map>
#include <mutex>

namespace scryva::platform {

// Memory accounting counts blocks by the size the heap reports for them, so an implementation
// must answer BlockSize for every block it handed out.
class Heap {
 public:
  virtual ~Heap() = default;
  // A block of at least n bytes aligned for any fundamental type, or null. A request of 0
  // bytes may answer a unique block or null.
  virtual void* Allocate(size_t n) = 0;
  // The usable size of a block from Allocate (at least the size requested).
  virtual size_t BlockSize(const void* block) = 0;
  // Returns a block from Allocate; null is ignored.
  virtual void Free(void* block) = 0;
};

// The C library's heap, except for blocks of kLargeBlock bytes and more: those are mapped on
// their own at a huge-page boundary and asked for huge pages. A page-sized raster is written
// whole soon after it is allocated, and faulting it in 4 KB pages costs more than drawing a
// simple page; in huge pages it costs a few faults. Safe to share between threads.
//
// Freed memory is kept for reuse up to kKeptFreeBytes instead of going back to the system at
// once: the engine frees and allocates its caches' worth again and again (a purge, a document
// closed and opened), and each page handed back is faulted in again when next written; on a
// chain of thousands of small sections the faults cost more than the reading. Blocks below
// kLargeBlock always come from the C library's heap, so that its own mappings of mid-sized
// blocks are not made and unmade in turn.
class SystemHeap final : public Heap {
 public:
  SystemHeap();
  SystemHeap(const SystemHeap&) = delete;
  SystemHeap& operator=(const SystemHeap&) = delete;
  ~SystemHeap() override;

  void* Allocate(size_t n) override;
  size_t BlockSize(const void* block) override;
  void Free(void* block) override;

  static constexpr size_t kHugePage = size_t{2} << 20;
  static constexpr size_t kLargeBlock = kHugePage;
  static constexpr size_t kKeptFreeBytes = size_t{64} << 20;
  // The bytes mapped for a large block of n bytes: whole small pages, and a tail of at least
  // half a huge page rounded up to a whole one.
  static size_t MappedBytes(size_t n);

 private:
  void* MapLargeBlock(size_t n);
  // The mapped size of a block from MapLargeBlock, or 0 for any other pointer.
  size_t MappedSize(const void* block);

  std::mutex mutex_;
  std::map<const void*, size_t> mapped_;  // block -> mapped bytes
};

}  // namespace scryva::platform
