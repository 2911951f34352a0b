#include "platform/test_heap.h"

#include <cstdlib>

namespace scryva::platform {

TestHeap::~TestHeap() {
  for (auto& [block, size] : live_) std::free(const_cast<void*>(block));
}

bool TestHeap::ShouldFail() {
  if (fail_always_) return true;
  if (fail_next_ > 0) {
    --fail_next_;
    return true;
  }
  if (fail_after_ == 0) return true;
  if (fail_after_ > 0) --fail_after_;
  return false;
}

void TestHeap::ClearFailures() {
  fail_always_ = false;
  fail_next_ = 0;
  fail_after_ = -1;
}

void* TestHeap::Allocate(size_t n) {
  requests_.push_back(n);
  if (ShouldFail()) return nullptr;
  // malloc(0) may answer null; one byte keeps every successful block unique.
  void* block = std::malloc(n == 0 ? 1 : n);
  if (block != nullptr) live_[block] = n;
  return block;
}

size_t TestHeap::BlockSize(const void* block) {
  auto it = live_.find(block);
  return it == live_.end() ? 0 : it->second;
}

void TestHeap::Free(void* block) {
  if (block == nullptr) return;
  live_.erase(block);
  std::free(block);
}

size_t TestHeap::LiveBytes() const {
  size_t total = 0;
  for (const auto& [block, size] : live_) total += size;
  return total;
}

}  // namespace scryva::platform
