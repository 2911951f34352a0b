#include "app/window_timer.h"

#include "app/app_host_window.h"

namespace scryva::app {

inline constexpr uintptr_t kTimerNumber = 1;

WindowTimer* WindowTimer::Create(ShellState& state, int32_t period_ms, void* user_data,
                                 HostTimerCallback callback) {
  auto* timer = new WindowTimer(state);
  timer->callback_ = callback;
  timer->user_data_ = user_data;
  timer->window_ = state.system.CreateWindow(kTimerClassName, nullptr, 0, {}, {});
  if (timer->window_) {
    state.system.SetUserData(timer->window_, timer);
    timer->timer_id_ = state.system.SetTimer(timer->window_, kTimerNumber,
                                             static_cast<uint32_t>(period_ms < 0 ? 0 : period_ms),
                                             &WindowTimer::Expired);
  }
  if (timer->timer_id_ == 0) {
    delete timer;
    return nullptr;
  }
  return timer;
}

WindowTimer::~WindowTimer() {
  if (!window_) return;
  if (timer_id_ != 0) state_.system.KillTimer(window_, kTimerNumber);
  state_.system.SetUserData(window_, nullptr);
  state_.system.DestroyWindow(window_);
}

void WindowTimer::Expired(ui::WindowSystem& system, ui::Hwnd window, uintptr_t, uint64_t) {
  auto* timer = static_cast<WindowTimer*>(system.GetUserData(window));
  if (timer == nullptr) return;
  // The callback may destroy this very timer (the viewer's start timer does): nothing of it
  // is touched after the call.
  const HostTimerCallback callback = timer->callback_;
  void* const user_data = timer->user_data_;
  callback(user_data);
}

intptr_t TimerWindowProc(ui::WindowSystem& system, ui::Hwnd window, const ui::Msg& msg) {
  if (msg.id == ui::WM_CLOSE) return 0;
  return system.DefWindowProc(window, msg);
}

}  // namespace scryva::app
