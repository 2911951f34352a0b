#pragma once
// Points in time on the engine's clock.

#include <cstdint>

namespace scryva {

class EngineContext;

// A counter value of the context's clock after which the deadline has passed. Milliseconds
// are converted with the clock's frequency in 64-bit arithmetic (truncating).
class Deadline {
 public:
  // `ms` milliseconds from now (in the past when negative).
  Deadline(EngineContext& ctx, int32_t ms);

  // Moves the deadline to `ms` milliseconds from now; returns the new counter value.
  int64_t Restart(int32_t ms);
  // Moves the deadline to `ticks` counter ticks from now.
  void SetTicks(int64_t ticks);
  // True once the clock is later than the deadline; at the deadline itself it has not passed.
  bool HasPassed() const;
  int64_t Value() const { return value_; }

 private:
  int64_t Now() const;

  EngineContext* ctx_;
  int64_t value_;
};

}  // namespace scryva
