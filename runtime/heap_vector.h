#pragma once
// Growable contiguous vectors: HeapVector (accounted heap) and ArenaVector (transient arena).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/container_storage.h"
#include "runtime/engine_error.h"
#include "runtime/size_checks.h"

namespace scryva {

// The shared body of HeapVector and ArenaVector.
//
// Growth: an append into a full vector reserves size + 11 elements, which keeps small
// vectors tight (0 -> 11 -> 22 -> 33); from 22 elements on the step is half the size
// instead, so that filling a large vector costs amortised constant time per element rather
// than time quadratic in its size.
//
// Every change that needs new storage builds it completely before the old storage is let go,
// so a failed allocation (runtime code 0) or a failed element copy leaves the vector as it
// was. Elements move between storages by their move constructor, which must not throw.
template <class T>
class StorageVector {
  static_assert(std::is_nothrow_move_constructible_v<T>, "elements must move without throwing");
  static_assert(alignof(T) <= alignof(std::max_align_t), "storage aligns to max_align_t");

 public:
  StorageVector& operator=(const StorageVector& other) {
    if (this != &other) {
      StorageVector copy(other);
      Swap(copy);
    }
    return *this;
  }
  StorageVector& operator=(StorageVector&& other) noexcept {
    StorageVector taken(std::move(other));
    Swap(taken);
    return *this;
  }
  ~StorageVector() { Release(); }

  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }
  bool IsEmpty() const { return size_ == 0; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  T& operator[](size_t index) { return data_[index]; }
  const T& operator[](size_t index) const { return data_[index]; }
  T& Front() { return data_[0]; }
  T& Back() { return data_[size_ - 1]; }
  const T& Back() const { return data_[size_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  EngineContext& Context() const { return storage_.Context(); }

  // Capacity becomes exactly n when n is larger than it is; otherwise nothing happens.
  void Reserve(size_t n) {
    if (n <= capacity_) return;
    T* fresh = AllocateElements(n);
    MoveInto(fresh);
    Adopt(fresh, n);
  }

  template <class... Args>
  T& EmplaceBack(Args&&... args) {
    if (size_ < capacity_) {
      ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
    } else {
      // The new element is built before the old ones move, since the arguments may refer
      // to them.
      const size_t grown = GrownCapacity(size_);
      T* fresh = AllocateElements(grown);
      FreeOnUnwind release_fresh{storage_, fresh};
      ::new (static_cast<void*>(fresh + size_)) T(std::forward<Args>(args)...);
      release_fresh.block = nullptr;
      MoveInto(fresh);
      Adopt(fresh, grown);
    }
    return data_[size_++];
  }
  T& PushBack(const T& value) { return EmplaceBack(value); }
  T& PushBack(T&& value) { return EmplaceBack(std::move(value)); }
  // Appends, then moves the new element down to the front: [a, b] + x gives [x, a, b].
  T& PushFront(const T& value) { return Insert(0, value); }
  // Appends, then moves the new element down to `index` (at most Size()).
  T& Insert(size_t index, const T& value) {
    EmplaceBack(value);
    std::rotate(data_ + index, data_ + size_ - 1, data_ + size_);
    return data_[index];
  }
  // n copies of `value` at `index`: [a, b, c] with two x at 1 gives [a, x, x, b, c]. Room for
  // exactly size + n is reserved first when the vector lacks it.
  void InsertCopies(size_t index, size_t n, const T& value) {
    if (n == 0) return;
    const T copy(value);  // `value` may be one of the elements that Reserve moves
    if (size_ + n > capacity_) Reserve(CheckedSum(size_, n));
    const size_t old_size = size_;
    for (size_t i = 0; i < n; ++i) EmplaceBack(copy);
    std::rotate(data_ + index, data_ + old_size, data_ + size_);
  }
  // Removes the elements [first, last) (indices); later elements move down.
  void EraseRange(size_t first, size_t last) {
    if (first >= last) return;
    std::move(data_ + last, data_ + size_, data_ + first);
    const size_t new_size = size_ - (last - first);
    std::destroy(data_ + new_size, data_ + size_);
    size_ = new_size;
  }
  void Erase(size_t index) { EraseRange(index, index + 1); }
  void PopBack() {
    --size_;
    std::destroy_at(data_ + size_);
  }
  // Removes every element; the storage stays.
  void Clear() {
    std::destroy(data_, data_ + size_);
    size_ = 0;
  }
  // n elements; new ones are value-initialised.
  void Resize(size_t n) {
    if (n < size_) {
      EraseRange(n, size_);
      return;
    }
    Reserve(n);
    while (size_ < n) EmplaceBack();
  }

  void Swap(StorageVector& other) noexcept {
    std::swap(storage_, other.storage_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  // The capacity an append into a full vector of `size` elements reserves.
  static constexpr size_t GrownCapacity(size_t size) {
    return size + std::max(kGrowthStep, size / 2);
  }
  static constexpr size_t kGrowthStep = 11;

 protected:
  StorageVector(const ContainerStorage& storage, size_t capacity) : storage_(storage) {
    Reserve(capacity);
  }
  // A copy with the source's allocator and room for exactly its size.
  StorageVector(const StorageVector& other) : StorageVector(other.storage_, other.size_) {
    for (const T& element : other) EmplaceBack(element);
  }
  StorageVector(StorageVector&& other) noexcept
      : storage_(other.storage_),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}

 private:
  struct FreeOnUnwind {
    const ContainerStorage& storage;
    T* block;
    ~FreeOnUnwind() { storage.Free(block); }
  };

  size_t CheckedSum(size_t a, size_t b) const {
    if (a > SIZE_MAX - b) ThrowRuntimeError(storage_.Context(), kOutOfRange);
    return a + b;
  }
  T* AllocateElements(size_t n) {
    const uint64_t bytes = MultiplySizeOrThrow64(storage_.Context(), n, sizeof(T), SIZE_MAX);
    return static_cast<T*>(storage_.Allocate(static_cast<size_t>(bytes)));
  }
  void MoveInto(T* fresh) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (size_ != 0) std::memcpy(static_cast<void*>(fresh), data_, size_ * sizeof(T));
    } else {
      std::uninitialized_move(data_, data_ + size_, fresh);
      std::destroy(data_, data_ + size_);
    }
  }
  void Adopt(T* fresh, size_t capacity) {
    storage_.Free(data_);
    data_ = fresh;
    capacity_ = capacity;
  }
  void Release() {
    std::destroy(data_, data_ + size_);
    storage_.Free(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
  }

  ContainerStorage storage_;
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A growable vector in accounted heap storage, freed when the vector is destroyed.
template <class T>
class HeapVector : public StorageVector<T> {
 public:
  explicit HeapVector(EngineContext& ctx, size_t capacity = 0)
      : StorageVector<T>(ContainerStorage(ctx), capacity) {}
};

// A growable vector on a transient arena: storage that growth leaves behind stays in the
// arena until it rolls back. Elements are still destroyed with the vector.
template <class T>
class ArenaVector : public StorageVector<T> {
 public:
  explicit ArenaVector(Arena& arena, size_t capacity = 0)
      : StorageVector<T>(ContainerStorage(arena), capacity) {}
};

}  // namespace scryva
