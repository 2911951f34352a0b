#pragma once
// A counted value that owns accounted bytes and reports its destruction, for cache tests.

#include <cstddef>
#include <cstdint>

#include "runtime/counted_handle.h"
#include "runtime/typed_buffer.h"

namespace scryva::testing {

class CountedBlob final : public CountedObject {
 public:
  CountedBlob(EngineContext& ctx, size_t bytes, int* deletions = nullptr, int tag = 0)
      : bytes_(ctx, bytes), deletions_(deletions), tag_(tag) {}
  ~CountedBlob() override {
    if (deletions_ != nullptr) ++*deletions_;
  }

  // What the blob holds on the heap: the buffer and the object itself.
  uint64_t ByteCost() const { return bytes_.Size() + sizeof(CountedBlob); }
  int Tag() const { return tag_; }

 private:
  ByteBuffer bytes_;
  int* deletions_;
  int tag_;
};

}  // namespace scryva::testing
