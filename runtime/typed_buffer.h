#pragma once
// Fixed-size buffers of plain elements: ByteBuffer, WordArray, IntArray, PairArray.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "runtime/container_storage.h"
#include "runtime/size_checks.h"

namespace scryva {

// A buffer of `Size()` elements of a plain type in one block from the accountant (or an
// arena). It does not grow by itself: Resize replaces the storage without keeping the
// contents, ResizeKeep keeps the leading elements. New storage is not cleared. A failed
// allocation raises runtime code 0 and leaves the buffer as it was; a size whose byte count
// cannot be represented raises runtime code 1.
template <class T>
class TypedBuffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "buffers hold plain data; use HeapVector for elements that own resources");

 public:
  explicit TypedBuffer(EngineContext& ctx, size_t n = 0) : storage_(ctx) { Resize(n); }
  explicit TypedBuffer(Arena& arena, size_t n = 0) : storage_(arena) { Resize(n); }

  // A deep copy on the same storage.
  TypedBuffer(const TypedBuffer& other) : storage_(other.storage_) {
    Resize(other.size_);
    if (size_ != 0) std::memcpy(data_, other.data_, CapacityBytes());
  }
  TypedBuffer(TypedBuffer&& other) noexcept
      : storage_(other.storage_),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)) {}
  // The copy is made first, so a failure leaves the target as it was.
  TypedBuffer& operator=(const TypedBuffer& other) {
    if (this != &other) {
      TypedBuffer copy(other);
      Swap(copy);
    }
    return *this;
  }
  TypedBuffer& operator=(TypedBuffer&& other) noexcept {
    TypedBuffer taken(std::move(other));
    Swap(taken);
    return *this;
  }
  ~TypedBuffer() { storage_.Free(data_); }

  // n elements in fresh storage (none for 0); the old contents are dropped unread.
  void Resize(size_t n) {
    T* fresh = AllocateElements(n);
    storage_.Free(data_);
    data_ = fresh;
    size_ = n;
  }
  // n elements, the leading min(old, new) kept. Nothing happens when the byte capacity is
  // unchanged, so the data pointer stays.
  void ResizeKeep(size_t n) {
    if (n == size_) return;
    T* fresh = AllocateElements(n);
    const size_t kept = n < size_ ? n : size_;
    if (kept != 0) std::memcpy(fresh, data_, kept * sizeof(T));
    storage_.Free(data_);
    data_ = fresh;
    size_ = n;
  }
  // Exchanges contents and storage; the two buffers may come from different allocators.
  void Swap(TypedBuffer& other) noexcept {
    std::swap(storage_, other.storage_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }

  size_t Size() const { return size_; }
  size_t CapacityBytes() const { return size_ * sizeof(T); }
  bool IsEmpty() const { return size_ == 0; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  T& operator[](size_t index) { return data_[index]; }
  const T& operator[](size_t index) const { return data_[index]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::span<T> View() { return {data_, size_}; }
  std::span<const T> View() const { return {data_, size_}; }

  EngineContext& Context() const { return storage_.Context(); }
  const ContainerStorage& Storage() const { return storage_; }

 private:
  T* AllocateElements(size_t n) {
    const uint64_t bytes = MultiplySizeOrThrow64(storage_.Context(), n, sizeof(T), SIZE_MAX);
    return static_cast<T*>(storage_.Allocate(static_cast<size_t>(bytes)));
  }

  ContainerStorage storage_;
  T* data_ = nullptr;
  size_t size_ = 0;
};

// Two 32-bit words: the element of a PairArray.
struct IntPair {
  int32_t first = 0;
  int32_t second = 0;
  friend bool operator==(const IntPair&, const IntPair&) = default;
};

using ByteBuffer = TypedBuffer<uint8_t>;
using WordArray = TypedBuffer<uint16_t>;
using IntArray = TypedBuffer<int32_t>;
using PairArray = TypedBuffer<IntPair>;
// UTF-16 text.
using Utf16Buffer = TypedBuffer<char16_t>;

}  // namespace scryva
