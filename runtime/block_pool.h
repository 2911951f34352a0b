#pragma once
// A pool of accounted blocks that are freed one at a time, and all together at the end.

#include <cstddef>

namespace scryva {

class EngineContext;

// For decoders whose buffers come and go in no particular order: every block is on one list,
// so whatever is still held is freed when the pool goes.
class BlockPool {
 public:
  explicit BlockPool(EngineContext& ctx) : ctx_(ctx) {}
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool() { Release(); }

  // n bytes aligned for any fundamental type; runtime code 0 when memory is short.
  void* Allocate(size_t n);
  // Returns one block of this pool; null is ignored.
  void Free(void* address);
  // Frees every block of the pool.
  void Release();

  size_t BlockCount() const;

 private:
  struct Header;

  EngineContext& ctx_;
  Header* head_ = nullptr;
};

}  // namespace scryva
