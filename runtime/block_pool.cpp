#include "runtime/block_pool.h"

#include <cstdint>
#include <new>

#include "runtime/accounted_memory.h"

namespace scryva {

struct BlockPool::Header {
  Header* next;
  Header* previous;
};

namespace {
// Keeps the bytes handed out aligned like the heap's own blocks.
constexpr size_t kHeaderSize = alignof(std::max_align_t);
static_assert(sizeof(void*) * 2 <= kHeaderSize);
}  // namespace

void* BlockPool::Allocate(size_t n) {
  if (n > SIZE_MAX - kHeaderSize) ThrowRuntimeError(ctx_, kOutOfRange);
  auto* header = ::new (AllocateOrThrow(ctx_, n + kHeaderSize)) Header{head_, nullptr};
  if (head_ != nullptr) head_->previous = header;
  head_ = header;
  return reinterpret_cast<std::byte*>(header) + kHeaderSize;
}

void BlockPool::Free(void* address) {
  if (address == nullptr) return;
  auto* header = reinterpret_cast<Header*>(static_cast<std::byte*>(address) - kHeaderSize);
  if (header->previous != nullptr) {
    header->previous->next = header->next;
  } else {
    head_ = header->next;
  }
  if (header->next != nullptr) header->next->previous = header->previous;
  FreeAccounted(ctx_, header);
}

void BlockPool::Release() {
  while (head_ != nullptr) {
    Header* header = head_;
    head_ = header->next;
    FreeAccounted(ctx_, header);
  }
}

size_t BlockPool::BlockCount() const {
  size_t count = 0;
  for (const Header* header = head_; header != nullptr; header = header->next) ++count;
  return count;
}

}  // namespace scryva
