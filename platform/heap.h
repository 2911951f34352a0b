#pragma once
// The process heap as the engine sees it: allocate, ask a block's size, free.

#include <cstddef>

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

// The C library's heap.
class SystemHeap final : public Heap {
 public:
  void* Allocate(size_t n) override;
  size_t BlockSize(const void* block) override;
  void Free(void* block) override;
};

}  // namespace scryva::platform
