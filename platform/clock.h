#pragma once
// The monotonic high-resolution counter that the engine times its work with.

#include <cstdint>

namespace scryva::platform {

// A source of monotonic time. The engine reads it through this interface so that tests can
// drive deadlines and load-time charges with a fake clock.
class Clock {
 public:
  virtual ~Clock() = default;
  // Ticks since an arbitrary origin; never decreases.
  virtual uint64_t Now() = 0;
  // Ticks per second; never 0.
  virtual uint64_t Frequency() = 0;
};

// The steady clock of the machine, counting nanoseconds (frequency 1,000,000,000).
class SteadyClock final : public Clock {
 public:
  uint64_t Now() override;
  uint64_t Frequency() override { return kNanosecondsPerSecond; }

  static constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;
};

// A clock that moves only when told to. Starts at 0 with a frequency of 1,000,000,000.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(uint64_t frequency = SteadyClock::kNanosecondsPerSecond)
      : frequency_(frequency) {}
  uint64_t Now() override { return now_; }
  uint64_t Frequency() override { return frequency_; }
  void Advance(uint64_t ticks) { now_ += ticks; }
  void Set(uint64_t ticks) { now_ = ticks; }

 private:
  uint64_t now_ = 0;
  uint64_t frequency_;
};

}  // namespace scryva::platform
