// WindowSystem: focus, activation and pen capture.
#include <algorithm>

#include "platform/ui/window_records.h"

namespace scryva::ui {

void WindowSystem::SendActivate(Hwnd hwnd, uintptr_t state, Hwnd other) {
  if (hwnd && Find(hwnd)) SendMessage(hwnd, WM_ACTIVATE, state, static_cast<intptr_t>(other.value));
}

bool WindowSystem::CanTakeActivation(const Window& w) const {
  return !w.parent && !w.destroying && (w.style & WS_DISABLED) == 0 &&
         (w.ex_style & WS_EX_NOACTIVATE) == 0 && IsShown(w);
}

WindowSystem::Window* WindowSystem::ModalInFront(const Window& top) const {
  if ((top.style & WS_DISABLED) == 0) return nullptr;
  for (const Hwnd h : top_level_) {
    Window* w = Find(h);
    if (!w || w == &top || !CanTakeActivation(*w)) continue;
    // Owners are followed at most as many steps as there are windows.
    const Window* owner = Find(w->owner);
    for (size_t step = 0; owner && step < top_level_.size(); ++step) {
      if (owner == &top) return w;
      owner = Find(owner->owner);
    }
  }
  return nullptr;
}

Hwnd WindowSystem::ActivationSuccessor(const Window& leaving) const {
  if (const Window* owner = Find(leaving.owner); owner && CanTakeActivation(*owner))
    return owner->hwnd;
  for (const Hwnd h : top_level_) {
    const Window* w = Find(h);
    if (w && w != &leaving && CanTakeActivation(*w)) return h;
  }
  return {};
}

void WindowSystem::PassActivationOn(Hwnd successor, bool was_active, bool was_left_active) {
  if (shutting_down_ || !Find(successor)) return;
  // While the user is away the successor only waits for the return.
  if (was_left_active && !active_ && !left_active_) left_active_ = successor;
  if (was_active && !active_) SetActiveWindow(successor);
}

Hwnd WindowSystem::SetFocus(Hwnd hwnd) {
  AssertOnThreadStack();
  const Hwnd old = focus_;
  if (!hwnd) {
    focus_ = {};
    if (old && Find(old)) SendMessage(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  Window* w = Lookup(hwnd);
  if (!w) return {};
  if (hwnd == focus_) return old;
  Window* top = w;
  while (top && top->parent) top = Find(top->parent);
  if (top && active_ != top->hwnd) {
    SetActiveWindow(top->hwnd);
    // A disabled window's modal window took the activation, and keeps the focus.
    if (focus_ == hwnd || !Find(hwnd) || active_ != top->hwnd) return old;
  }
  const Hwnd previous = focus_;
  focus_ = hwnd;
  if (previous && Find(previous))
    SendMessage(previous, WM_KILLFOCUS, static_cast<uintptr_t>(hwnd.value), 0);
  if (focus_ == hwnd && Find(hwnd)) {
    SendMessage(hwnd, WM_SETFOCUS, static_cast<uintptr_t>(previous.value), 0);
  }
  return old;
}

Hwnd WindowSystem::SetActiveWindow(Hwnd hwnd) {
  AssertOnThreadStack();
  Window* w = Lookup(hwnd);
  if (!w) return {};
  while (w->parent) w = Find(w->parent);
  // Activating a window disabled under a modal window activates that window: it alone
  // answers the user, and the bar shows its soft keys.
  if (Window* modal = ModalInFront(*w)) w = modal;
  const Hwnd top = w->hwnd;
  const Hwnd old = active_;
  if (top == active_) return old;
  left_active_ = {};
  // The activated window comes to the front.
  if (top_level_.empty() || top_level_.front() != top) {
    const auto at = std::find(top_level_.begin(), top_level_.end(), top);
    if (at != top_level_.end()) std::rotate(top_level_.begin(), at, at + 1);
    if (IsShown(*w)) {
      PaintNonClient(*w);
      InvalidateRect(top, nullptr, true);
    }
  }
  active_ = top;
  RaiseOwned(top);
  NotifyShellTopLevel();
  if (old && Find(old)) {
    if (focus_) {
      Hwnd at = focus_;
      while (at && at != old) at = Find(at) ? Find(at)->parent : Hwnd{};
      if (at == old) {
        const Hwnd f = focus_;
        focus_ = {};
        SendMessage(f, WM_KILLFOCUS, static_cast<uintptr_t>(top.value), 0);
      }
    }
    SendActivate(old, WA_INACTIVE, top);
  }
  if (active_ == top) SendActivate(top, WA_ACTIVE, old);
  return old;
}

void WindowSystem::RaiseOwned(Hwnd top) {
  // Collect the windows owned by `top`, directly or through another owned window, in their
  // present order, and put them just in front of it.
  std::vector<Hwnd> owned;
  std::vector<Hwnd> owners{top};
  for (size_t i = 0; i < owners.size(); ++i) {
    for (const Hwnd h : top_level_) {
      const Window* w = Find(h);
      if (w && w->owner == owners[i] &&
          std::find(owners.begin(), owners.end(), h) == owners.end()) {
        owners.push_back(h);
      }
    }
  }
  if (owners.size() == 1) return;
  for (const Hwnd h : top_level_) {
    if (h != top && std::find(owners.begin(), owners.end(), h) != owners.end()) owned.push_back(h);
  }
  std::vector<Hwnd> order;
  order.reserve(top_level_.size());
  for (const Hwnd h : top_level_) {
    if (h == top) {
      order.insert(order.end(), owned.begin(), owned.end());
      order.push_back(h);
    } else if (std::find(owned.begin(), owned.end(), h) == owned.end()) {
      order.push_back(h);
    }
  }
  if (order == top_level_) return;
  top_level_ = std::move(order);
  for (const Hwnd h : owned) {
    if (Window* w = Find(h); w && IsShown(*w)) {
      PaintNonClient(*w);
      InvalidateRect(h, nullptr, true);
    }
  }
}

bool WindowSystem::SetForegroundWindow(Hwnd hwnd) {
  const Hwnd plain{hwnd.value & ~uint64_t{1}};
  if (plain && SlotHandleSystem(plain.value) != system_number_) {
    return backend_.Process().SetRemoteForeground(plain);
  }
  // A window that a modal dialog or message box disabled hands the activation on to that
  // window (SetActiveWindow): brought forward by another program, the box stays the one the
  // user answers.
  if (!Lookup(plain)) return false;
  SetActiveWindow(plain);
  return true;
}

Hwnd WindowSystem::SetCapture(Hwnd hwnd) {
  AssertOnThreadStack();
  if (!Lookup(hwnd)) return {};
  const Hwnd old = capture_;
  capture_ = hwnd;
  if (old && old != hwnd && Find(old)) {
    SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<intptr_t>(hwnd.value));
  }
  return old;
}

bool WindowSystem::ReleaseCapture() {
  const Hwnd old = capture_;
  capture_ = {};
  if (old && Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

}  // namespace scryva::ui
