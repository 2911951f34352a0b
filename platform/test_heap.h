#pragma once
// A heap for tests: exact block sizes, a record of every request, and failures on demand.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/heap.h"

namespace scryva::platform {

// Blocks report exactly the size that was asked for (a 0-byte request reports 0), so tests
// can predict the accountant's figures to the byte. Requests can be made to fail: all of them,
// the next few, or every request from the Nth on. Every block still live at destruction is
// freed, so a test that fails half-way leaks nothing.
class TestHeap final : public Heap {
 public:
  ~TestHeap() override;

  void* Allocate(size_t n) override;
  size_t BlockSize(const void* block) override;
  void Free(void* block) override;

  // Every request fails until cleared.
  void FailAlways(bool fail) { fail_always_ = fail; }
  // The next `count` requests fail, then requests succeed again.
  void FailNext(int count) { fail_next_ = count; }
  // Requests fail once `count` more have succeeded (0 = the very next one).
  void FailAfter(int64_t count) { fail_after_ = count; }
  void ClearFailures();

  // Requested sizes of every Allocate call, in order, failed ones included.
  const std::vector<size_t>& Requests() const { return requests_; }
  int64_t CallCount() const { return static_cast<int64_t>(requests_.size()); }
  size_t LiveBlocks() const { return live_.size(); }
  size_t LiveBytes() const;

 private:
  bool ShouldFail();

  std::unordered_map<const void*, size_t> live_;
  std::vector<size_t> requests_;
  bool fail_always_ = false;
  int fail_next_ = 0;
  int64_t fail_after_ = -1;
};

}  // namespace scryva::platform
