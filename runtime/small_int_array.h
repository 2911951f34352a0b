#pragma once
// An int array that keeps a few ints inline and goes to the heap beyond.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/typed_buffer.h"

namespace scryva {

// Holds up to `kInline` ints in the record itself; larger counts live in a heap IntArray.
// Resize does not keep the contents (callers refill); Data() is null for a count of 0.
template <size_t kInline>
class SmallIntArray {
 public:
  explicit SmallIntArray(EngineContext& ctx, size_t n = 0) : heap_(ctx) { Resize(n); }
  SmallIntArray(const SmallIntArray& other) : heap_(other.heap_.Context()) {
    Resize(other.count_);
    if (count_ != 0) std::memcpy(Data(), other.Data(), count_ * sizeof(int32_t));
  }
  SmallIntArray& operator=(const SmallIntArray& other) {
    if (this != &other) {
      SmallIntArray copy(other);
      Swap(copy);
    }
    return *this;
  }

  // n = 0: no data; n within the inline ints: the inline storage, any heap storage freed;
  // larger: heap storage of n ints.
  void Resize(size_t n) {
    if (n <= kInline) {
      heap_.Resize(0);
    } else {
      heap_.Resize(n);
    }
    count_ = n;
  }

  // Heap storage moves by pointer; inline ints are copied across.
  void Swap(SmallIntArray& other) noexcept {
    int32_t saved[kInline];
    std::copy(inline_, inline_ + kInline, saved);
    std::copy(other.inline_, other.inline_ + kInline, inline_);
    std::copy(saved, saved + kInline, other.inline_);
    heap_.Swap(other.heap_);
    std::swap(count_, other.count_);
  }

  size_t Count() const { return count_; }
  bool UsesInlineStorage() const { return count_ != 0 && count_ <= kInline; }
  int32_t* Data() { return count_ == 0 ? nullptr : (count_ <= kInline ? inline_ : heap_.Data()); }
  const int32_t* Data() const {
    return count_ == 0 ? nullptr : (count_ <= kInline ? inline_ : heap_.Data());
  }
  int32_t& operator[](size_t index) { return Data()[index]; }
  const int32_t& operator[](size_t index) const { return Data()[index]; }

  static constexpr size_t kInlineCount = kInline;

 private:
  IntArray heap_;
  size_t count_ = 0;
  int32_t inline_[kInline] = {};
};

}  // namespace scryva
