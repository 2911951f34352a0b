#pragma once
// A holder of one optional value that is never left half-replaced.

#include <optional>
#include <utility>

#include "runtime/chunked_sequence.h"

namespace scryva {

// Empty or holding one T. Emplace builds the new value before the old one goes: into the
// slot itself when it is empty, otherwise into a second slot that is then exchanged with this
// one, so that a failure while building (an engine error) leaves the slot exactly as it was,
// empty or holding its complete old value. (std::optional::emplace destroys the old value
// first.) T must be movable.
template <class T>
class OptionalSlot {
 public:
  OptionalSlot() = default;

  bool IsEmpty() const { return !value_.has_value(); }
  explicit operator bool() const { return value_.has_value(); }
  // Only when not empty.
  T& Get() { return *value_; }
  const T& Get() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  template <class... Args>
  T& Emplace(Args&&... args) {
    if (!value_) return value_.emplace(std::forward<Args>(args)...);
    OptionalSlot fresh;
    fresh.Emplace(std::forward<Args>(args)...);
    value_.swap(fresh.value_);
    return *value_;
  }
  void Reset() { value_.reset(); }

 private:
  std::optional<T> value_;
};

// An optional sequence of ten elements to a block, as the text and structure code keep them.
template <class T>
class OptionalSequence : public OptionalSlot<ChunkedSequence<T>> {
 public:
  static constexpr size_t kElementsPerBlock = 10;
  // A fresh empty sequence in place of what the slot held.
  ChunkedSequence<T>& Emplace(EngineContext& ctx) {
    return OptionalSlot<ChunkedSequence<T>>::Emplace(ctx, kElementsPerBlock);
  }
};

}  // namespace scryva
