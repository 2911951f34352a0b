// WindowSystem: timers on the backend's clock. Timer messages are made when the queue has
// nothing else, one per due timer, so a slow loop never builds up a backlog of them.
#include <algorithm>

#include "platform/ui/window_records.h"

namespace scryva::ui {
namespace {

// The shortest period: a 0 ms timer would otherwise keep the loop from ever waiting.
constexpr uint32_t kMinimumPeriodMs = 10;

}  // namespace

WindowSystem::Timer* WindowSystem::FindTimer(Hwnd hwnd, uintptr_t id) const {
  for (const auto& t : timers_) {
    if (t && !t->killed && t->hwnd == hwnd && t->id == id) return t.get();
  }
  return nullptr;
}

uintptr_t WindowSystem::SetTimer(Hwnd hwnd, uintptr_t id, uint32_t period_ms, TimerProc proc) {
  AssertOnThreadStack();
  if (hwnd && !Lookup(hwnd)) return 0;
  const uint32_t period = std::max(period_ms, kMinimumPeriodMs);
  if (hwnd) {
    if (Timer* existing = FindTimer(hwnd, id)) {
      existing->period_ms = period;
      existing->due_ms = backend_.NowMs() + period;
      existing->proc = proc;
      existing->token = next_timer_token_++;
      return id;
    }
  } else {
    id = next_free_timer_id_++;
  }
  auto t = std::make_unique<Timer>();
  t->hwnd = hwnd;
  t->id = id;
  t->period_ms = period;
  t->due_ms = backend_.NowMs() + period;
  t->proc = proc;
  t->token = next_timer_token_++;
  timers_.push_back(std::move(t));
  return hwnd ? (id == 0 ? 1 : id) : id;
}

bool WindowSystem::KillTimer(Hwnd hwnd, uintptr_t id) {
  AssertOnThreadStack();
  Timer* t = FindTimer(hwnd, id);
  if (!t) return false;
  t->killed = true;
  ReleaseTimerIfDone(*t);
  return true;
}

void WindowSystem::ReleaseTimerIfDone(Timer& t) {
  // A timer killed inside its own procedure is freed when that procedure returns. The slot is
  // only emptied here; TakeTimer compacts the list, so no loop over it is disturbed.
  if (!t.killed || t.dispatch_depth > 0) return;
  for (auto& slot : timers_) {
    if (slot.get() == &t) {
      slot.reset();
      return;
    }
  }
}

size_t WindowSystem::AllocatedTimerCount() const {
  return static_cast<size_t>(
      std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return t != nullptr; }));
}

std::optional<uint64_t> WindowSystem::NextTimerDue(Hwnd filter) const {
  std::optional<uint64_t> next;
  for (const auto& t : timers_) {
    if (!t || t->killed || (filter && t->hwnd != filter)) continue;
    if (!next || t->due_ms < *next) next = t->due_ms;
  }
  return next;
}

bool WindowSystem::TakeTimer(QueuedMessage& out, Hwnd filter, bool remove) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), nullptr), timers_.end());
  const uint64_t now = backend_.NowMs();
  Timer* due = nullptr;
  for (const auto& t : timers_) {
    if (t->killed || t->due_ms > now) continue;
    if (filter && t->hwnd != filter) continue;
    if (!due || t->due_ms < due->due_ms) due = t.get();
  }
  if (!due) return false;
  out = {
      due->hwnd, {WM_TIMER, due->id, due->proc ? static_cast<intptr_t>(due->token) : 0}, now, pen_};
  if (remove) due->due_ms = now + due->period_ms;
  return true;
}

}  // namespace scryva::ui
