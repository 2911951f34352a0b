#pragma once
// A short list of observers, told in the order they were added; an observer may leave the list
// while it is being told.

#include <algorithm>

#include "runtime/engine_error.h"

namespace scryva {

template <class Observer, int kCapacity>
class ObserverList {
 public:
  // Runtime code 1 when the list is full.
  void Add(EngineContext& ctx, Observer& observer) {
    if (count_ == kCapacity) ThrowRuntimeError(ctx, kOutOfRange);
    observers_[count_++] = &observer;
  }
  // Nothing when it is not listed.
  void Remove(Observer& observer) {
    Observer** end = observers_ + count_;
    Observer** found = std::find(observers_, end, &observer);
    if (found == end) return;
    std::copy(found + 1, end, found);
    observers_[--count_] = nullptr;
  }
  // Calls `tell` with each observer listed when the call began.
  template <class Tell>
  void ForEach(Tell&& tell) const {
    Observer* listed[kCapacity];
    const int count = count_;
    std::copy(observers_, observers_ + count, listed);
    for (int i = 0; i < count; ++i) tell(*listed[i]);
  }

 private:
  Observer* observers_[kCapacity] = {};
  int count_ = 0;
};

}  // namespace scryva
