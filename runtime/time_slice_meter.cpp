#include "runtime/time_slice_meter.h"

#include "runtime/engine_context.h"

namespace scryva {

void TimeSliceMeter::Start() {
  if (load_time_ == nullptr || running_) return;
  start_ = ctx_.Clock().Now();
  running_ = true;
  if (owner_timing_ != nullptr) *owner_timing_ = true;
}

void TimeSliceMeter::End() {
  if (!running_) return;
  *load_time_ += ctx_.Clock().Now() - start_;
  running_ = false;
}

}  // namespace scryva
