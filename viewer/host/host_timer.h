#pragma once
// A repeating timer that the host runs for the viewer.

namespace scryva {

// Called on the main task at every expiry with the user data given when the timer was made.
using HostTimerCallback = void (*)(void* user_data);

// The viewer only holds it and hands it back to ViewerHost::DestroyTimer.
class HostTimer {
 public:
  HostTimer() = default;
  HostTimer(const HostTimer&) = delete;
  HostTimer& operator=(const HostTimer&) = delete;
  virtual ~HostTimer() = default;
};

}  // namespace scryva
