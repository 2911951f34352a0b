#include "platform/clock.h"

#include <chrono>

namespace scryva::platform {

uint64_t SteadyClock::Now() {
  const auto since_epoch = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
}

}  // namespace scryva::platform
