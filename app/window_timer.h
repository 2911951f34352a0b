#pragma once
// The viewer's repeating timers: each has a hidden window of the timer class, which never
// closes on WM_CLOSE, and calls the viewer's callback at every expiry.

#include <cstdint>

#include "app/shell_state.h"
#include "viewer/host/host_timer.h"

namespace scryva::app {

class WindowTimer final : public HostTimer {
 public:
  // None when the window or the timer could not be made.
  static WindowTimer* Create(ShellState& state, int32_t period_ms, void* user_data,
                             HostTimerCallback callback);
  // Stops the timer and destroys its window.
  ~WindowTimer() override;

  ui::Hwnd Window() const { return window_; }

 private:
  explicit WindowTimer(ShellState& state) : state_(state) {}
  static void Expired(ui::WindowSystem& system, ui::Hwnd window, uintptr_t id, uint64_t time);

  ShellState& state_;
  ui::Hwnd window_;
  uintptr_t timer_id_ = 0;
  HostTimerCallback callback_ = nullptr;
  void* user_data_ = nullptr;
};

// The timer class's procedure: WM_CLOSE is refused, the rest is the default's.
intptr_t TimerWindowProc(ui::WindowSystem& system, ui::Hwnd window, const ui::Msg& msg);

}  // namespace scryva::app
