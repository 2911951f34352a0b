#pragma once
// A bound on walks that could loop forever on a malformed file.

#include <cstdint>

#include "runtime/engine_error.h"

namespace scryva {

// Each step consumes one unit; the step that brings the count to 0 throws runtime code 2
// (malformed data), so a budget of 3 allows two steps.
class StepBudget {
 public:
  StepBudget(EngineContext& ctx, int64_t count) : ctx_(ctx), count_(count) {}
  void Consume() {
    if (--count_ <= 0) ThrowRuntimeError(ctx_, kMalformed);
  }
  int64_t Remaining() const { return count_; }

 private:
  EngineContext& ctx_;
  int64_t count_;
};

}  // namespace scryva
