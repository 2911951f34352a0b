#pragma once
// Timing the load of a cached value.

#include <cstdint>

namespace scryva {

class EngineContext;

// Adds the clock ticks between Start and the end of the meter's life (or End) to a load-time
// total, and raises its owner's timing flag while it runs. A meter without a total does
// nothing. Also ends the slice when an error unwinds its scope.
class TimeSliceMeter {
 public:
  TimeSliceMeter(EngineContext& ctx, uint64_t* load_time, bool* owner_timing)
      : ctx_(ctx), load_time_(load_time), owner_timing_(owner_timing) {}
  TimeSliceMeter(const TimeSliceMeter&) = delete;
  TimeSliceMeter& operator=(const TimeSliceMeter&) = delete;
  ~TimeSliceMeter() { End(); }

  // When the meter has a total and is not running: records the clock, sets the running flag
  // and the owner's timing flag.
  void Start();
  // When running: adds the ticks since Start to the total and stops.
  void End();
  bool IsRunning() const { return running_; }

 private:
  EngineContext& ctx_;
  uint64_t* load_time_;
  bool* owner_timing_;
  uint64_t start_ = 0;
  bool running_ = false;
};

}  // namespace scryva
