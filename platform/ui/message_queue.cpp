// WindowSystem: sending, posting, getting and dispatching messages; input routing.
#include <algorithm>
#include <cstring>

#include "platform/ui/window_records.h"

namespace scryva::ui {
namespace {

bool IsPenMessage(uint32_t id) {
  return id >= WM_MOUSEMOVE && id <= WM_LBUTTONDBLCLK;
}
bool IsKeyMessage(uint32_t id) {
  return id >= WM_KEYDOWN && id <= WM_CHAR;
}
// Bit 30 of a key message: the key was down before (an auto-repeat, or the release).
constexpr uintptr_t kKeyWasDown = uintptr_t{1} << 30;

bool IsGestureStart(const QueuedMessage& event) {
  const uint32_t id = event.msg.id;
  if (id == WM_LBUTTONDOWN || id == WM_LBUTTONDBLCLK) return true;
  // A press that is no auto-repeat.
  return id == WM_KEYDOWN && (static_cast<uintptr_t>(event.msg.lParam) & kKeyWasDown) == 0;
}

}  // namespace

WindowSystem::LoopName::LoopName(WindowSystem& system, std::string name) : system_(system) {
  system_.loop_names_.push_back(std::move(name));
}
WindowSystem::LoopName::~LoopName() {
  system_.loop_names_.pop_back();
}

intptr_t WindowSystem::CallProc(Window& w, WindowProc proc, const Msg& msg) {
  const Hwnd hwnd = w.hwnd;
  ++w.dispatch_depth;
  const intptr_t result = proc(*this, hwnd, msg);
  --w.dispatch_depth;
  ReleaseWindowIfDone(w);
  return result;
}

intptr_t WindowSystem::SendMessage(Hwnd hwnd, uint32_t id, uintptr_t wParam, intptr_t lParam) {
  AssertOnThreadStack();
  if (hwnd && SlotHandleSystem(hwnd.value) != system_number_) {
    // Only a copy of data crosses to another program.
    if (id != WM_COPYDATA || lParam == 0) return 0;
    intptr_t result = 0;
    if (!backend_.Process().SendRemoteCopyData(
            hwnd, Hwnd{wParam}, *reinterpret_cast<const CopyDataStruct*>(lParam), result)) {
      last_error_ = ERROR_INVALID_WINDOW_HANDLE;
    }
    return result;
  }
  Window* w = Lookup(hwnd);
  if (!w) return 0;
  return CallProc(*w, w->proc, {id, wParam, lParam});
}

intptr_t WindowSystem::CallWindowProc(WindowProc proc, Hwnd hwnd, const Msg& msg) {
  Window* w = Lookup(hwnd);
  if (!w || !proc) return 0;
  return CallProc(*w, proc, msg);
}

bool WindowSystem::PostMessage(Hwnd hwnd, uint32_t id, uintptr_t wParam, intptr_t lParam) {
  AssertOnThreadStack();
  if (hwnd && !Lookup(hwnd)) return false;
  posted_.push_back({hwnd, {id, wParam, lParam}, backend_.NowMs(), pen_});
  queue_changes_ |= QS_POSTMESSAGE;
  return true;
}

void WindowSystem::PostQuitMessage(int exit_code) {
  quit_pending_ = true;
  quit_code_ = exit_code;
}

bool WindowSystem::GetMessage(QueuedMessage& out, Hwnd filter) {
  AssertOnThreadStack();
  for (;;) {
    if (!stuck_loop_.empty()) {
      out = {};
      out.msg.id = WM_QUIT;
      return false;
    }
    if (PeekMessage(out, filter, true)) return out.msg.id != WM_QUIT;
    const std::string_view loop = loop_names_.empty() ? std::string_view("message loop")
                                                      : std::string_view(loop_names_.back());
    if (!backend_.WaitForWork(*this, NextTimerDue(filter), loop)) {
      // Nothing can ever arrive: end the loop rather than wait for ever.
      stuck_loop_ = std::string(loop);
    }
  }
}

bool WindowSystem::PeekMessage(QueuedMessage& out, Hwnd filter, bool remove) {
  AssertOnThreadStack();
  backend_.PumpDueInput(*this);
  const auto take_posted = [&]() {
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
      if (filter && it->hwnd != filter) continue;
      out = *it;
      if (remove) {
        posted_.erase(it);
        last_message_pos_ = out.pt;
      }
      return true;
    }
    return false;
  };
  if (take_posted()) return true;
  if (quit_pending_) {
    out = {};
    out.msg = {WM_QUIT, static_cast<uintptr_t>(quit_code_), 0};
    out.time_ms = backend_.NowMs();
    if (remove) quit_pending_ = false;
    return true;
  }
  if (TakeInput(out, filter, remove)) {
    if (remove) last_message_pos_ = out.pt;
    return true;
  }
  // The shell may have turned input into posted messages (a soft key for its bar).
  if (take_posted()) return true;
  if (TakePaint(out, filter)) return true;
  if (TakeTimer(out, filter, remove)) {
    if (remove) last_message_pos_ = out.pt;
    return true;
  }
  return false;
}

WindowSystem::Window* WindowSystem::HitTestChildren(Window& parent, Point p) const {
  for (const Hwnd h : parent.children) {
    Window* c = Find(h);
    if (!c || !IsShown(*c) || !ScreenWindowRect(*c).Contains(p)) continue;
    if (!ScreenClientRect(parent).Contains(p)) continue;
    Window* deeper = HitTestChildren(*c, p);
    return deeper ? deeper : c;
  }
  return nullptr;
}

WindowSystem::Window* WindowSystem::HitTest(Point p) const {
  for (const Hwnd h : top_level_) {
    Window* w = Find(h);
    if (!w || !IsShown(*w) || !ScreenWindowRect(*w).Contains(p)) continue;
    Window* deeper = HitTestChildren(*w, p);
    return deeper ? deeper : w;
  }
  return nullptr;
}

bool WindowSystem::TakeInput(QueuedMessage& out, Hwnd filter, bool remove) {
  while (!input_.empty()) {
    QueuedMessage event = input_.front();
    Hwnd target;
    if (event.msg.id == WM_MOUSEWHEEL || IsPenMessage(event.msg.id)) {
      // The window under the pointer (a stroke's capture keeps it), as long as none of its
      // parents is disabled: a modal dialog's owner, with all it holds, takes no wheel and no
      // pen (a tap on its toolbar would act behind a message box, which then stayed up
      // without the activation and its soft keys).
      if (IsPenMessage(event.msg.id) && capture_ && Find(capture_)) {
        target = capture_;
      } else if (Window* hit = HitTest(event.pt); hit && TakesInput(hit->hwnd)) {
        target = hit->hwnd;
      }
    } else {
      target = focus_ ? focus_ : active_;
    }
    if (const Hwnd owner = GestureTarget(event, target); owner != target) {
      // The window that took the gesture's start is gone, or a modal window opened since
      // disables it: the rest of the gesture is nobody's.
      if (!TakesInput(owner)) {
        if (remove) NoteGesture(event, owner);
        input_.pop_front();
        continue;
      }
      target = owner;
    }
    // The shell sees keys first: the soft keys and Back belong to the active menu bar.
    if (remove && shell_ && IsKeyMessage(event.msg.id)) {
      input_.pop_front();
      event.hwnd = target;
      if (shell_->FilterInput(event)) {
        NoteGesture(event, target);
        continue;
      }
      input_.push_front(event);
    }
    Window* w = Find(target);
    if (!w || (w->style & WS_DISABLED) != 0) {
      if (remove) NoteGesture(event, target);
      input_.pop_front();  // nobody takes it
      continue;
    }
    if (filter && target != filter) return false;
    if (!remove) {
      out = event;
      out.hwnd = target;
      return true;
    }
    NoteGesture(event, target);
    input_.pop_front();
    if (IsPenMessage(event.msg.id)) {
      const Point client = ScreenToClient(target, event.pt);
      if (event.msg.id == WM_LBUTTONDOWN) {
        // A second tap on the same window, soon and near, is a double tap for classes that
        // ask for it.
        const int32_t near_x = GetSystemMetrics(SM_CXDOUBLECLK),
                      near_y = GetSystemMetrics(SM_CYDOUBLECLK);
        const bool double_tap = have_last_down_ && last_down_window_ == target &&
                                event.time_ms - last_down_time_ <= 500 &&
                                std::abs(event.pt.x - last_down_point_.x) <= near_x &&
                                std::abs(event.pt.y - last_down_point_.y) <= near_y &&
                                (classes_[w->class_index].style & CS_DBLCLKS) != 0;
        if (double_tap) {
          event.msg.id = WM_LBUTTONDBLCLK;
          have_last_down_ = false;
        } else {
          have_last_down_ = true;
          last_down_window_ = target;
          last_down_time_ = event.time_ms;
          last_down_point_ = event.pt;
        }
        // A tap on another top-level window activates it first.
        Window* top = w;
        while (top->parent) top = Find(top->parent);
        if (top && active_ != top->hwnd && (top->ex_style & WS_EX_NOACTIVATE) == 0)
          SetActiveWindow(top->hwnd);
        if (!Find(target)) continue;
      }
      event.msg.lParam = MakePointParam(client);
    }
    out = event;
    out.hwnd = target;
    return true;
  }
  return false;
}

bool WindowSystem::TakesInput(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  if (!w) return false;
  for (; w; w = w->parent ? Find(w->parent) : nullptr) {
    if ((w->style & WS_DISABLED) != 0) return false;
  }
  return true;
}

Hwnd WindowSystem::TopLevelOf(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  while (w && w->parent) w = Find(w->parent);
  return w ? w->hwnd : Hwnd{};
}

// A press or a touch that ends a dialog may be followed, before its release, by the next
// dialog: that dialog never saw the gesture begin and must not act on its end (a Return's
// repeats taken as OK, a lifting of the pen as a tap). So the rest of a gesture goes where
// its start went, as the capture keeps a stroke to the window that holds it.
Hwnd WindowSystem::GestureTarget(const QueuedMessage& event, Hwnd target) const {
  const uint32_t id = event.msg.id;
  if (IsGestureStart(event)) return target;
  if (id == WM_KEYDOWN || id == WM_KEYUP) {
    const Hwnd owner = key_owner_[event.msg.wParam & 0xFF];
    return owner ? owner : target;
  }
  if (!IsPenMessage(id) || !pen_owner_) return target;
  if (id == WM_MOUSEMOVE && (event.msg.wParam & MK_LBUTTON) == 0) return target;
  if (capture_ && Find(capture_)) return target;
  // Within the touched window's own top-level window the pen goes where it is.
  if (Find(pen_owner_) && TopLevelOf(target) == TopLevelOf(pen_owner_)) return target;
  return pen_owner_;
}

void WindowSystem::NoteGesture(const QueuedMessage& event, Hwnd target) {
  const uint32_t id = event.msg.id;
  if (id == WM_KEYDOWN || id == WM_KEYUP) {
    Hwnd& owner = key_owner_[event.msg.wParam & 0xFF];
    if (IsGestureStart(event)) {
      owner = target;
    } else if (id == WM_KEYUP) {
      owner = {};
    }
  } else if (IsGestureStart(event)) {
    pen_owner_ = target;
  } else if (id == WM_LBUTTONUP) {
    pen_owner_ = {};
  }
}

void WindowSystem::InjectPen(PenAction action, Point screen_point) {
  pen_ = screen_point;
  uint32_t id = WM_MOUSEMOVE;
  if (action == PenAction::kDown) {
    id = WM_LBUTTONDOWN;
    pen_down_ = true;
  } else if (action == PenAction::kUp) {
    id = WM_LBUTTONUP;
    pen_down_ = false;
  }
  const uintptr_t buttons = (pen_down_ || action == PenAction::kDown) ? MK_LBUTTON : 0;
  input_.push_back({Hwnd{}, {id, buttons, 0}, backend_.NowMs(), screen_point});
  queue_changes_ |= action == PenAction::kMove ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
}

void WindowSystem::InjectKey(uint32_t virtual_key, bool down, bool repeat) {
  key_down_[virtual_key & 0xFF] = down ? 1 : 0;
  // Bit 30: the key was down before (an auto-repeat); bits 30 and 31 set on release.
  intptr_t lParam = 1;
  if (down && repeat) lParam |= intptr_t{1} << 30;
  if (!down) lParam |= (intptr_t{1} << 30) | (intptr_t{1} << 31);
  input_.push_back(
      {Hwnd{}, {down ? WM_KEYDOWN : WM_KEYUP, virtual_key & 0xFF, lParam}, backend_.NowMs(), pen_});
  queue_changes_ |= QS_KEY;
}

void WindowSystem::InjectChar(char16_t unit) {
  input_.push_back({Hwnd{}, {WM_CHAR, unit, 1}, backend_.NowMs(), pen_});
  queue_changes_ |= QS_KEY;
}

void WindowSystem::InjectWheel(Point screen_point, int32_t delta, uintptr_t keys) {
  pen_ = screen_point;
  const int32_t turn = std::clamp(delta, -32768, 32767);
  const uintptr_t wParam = MakeWParam(static_cast<uint32_t>(keys & 0xFFFF),
                                      static_cast<uint16_t>(static_cast<int16_t>(turn)));
  input_.push_back({Hwnd{}, {WM_MOUSEWHEEL, wParam, MakePointParam(screen_point)},
                    backend_.NowMs(), screen_point});
  queue_changes_ |= QS_MOUSEBUTTON;
}

bool WindowSystem::InjectClose() {
  Hwnd target = active_ ? active_ : left_active_;
  Window* w = Find(target);
  while (w && w->parent) w = Find(w->parent);
  if (!w) return false;
  return PostMessage(w->hwnd, WM_CLOSE);
}

bool WindowSystem::FocusTakesText() const {
  const Window* w = Find(focus_);
  return w != nullptr && classes_[w->class_index].takes_text;
}

void WindowSystem::InjectLeave() {
  if (!active_) return;
  left_active_ = active_;
  ReleaseCapture();
  const Hwnd focus = focus_;
  focus_ = {};
  if (focus) SendMessage(focus, WM_KILLFOCUS, 0, 0);
  const Hwnd was = active_;
  active_ = {};
  SendActivate(was, WA_INACTIVE, Hwnd{});
}

void WindowSystem::InjectReturn() {
  if (left_active_ && Find(left_active_)) SetActiveWindow(left_active_);
  left_active_ = {};
}

void WindowSystem::InjectSettingChange(uintptr_t wParam, intptr_t lParam) {
  for (const Hwnd h : std::vector<Hwnd>(top_level_))
    SendMessage(h, WM_SETTINGCHANGE, wParam, lParam);
}

void WindowSystem::InjectHelp() {
  const Hwnd target = focus_ ? focus_ : active_;
  if (target) SendMessage(target, WM_HELP, 0, 0);
}

bool WindowSystem::PaintPending() const {
  for (const auto& w : windows_) {
    if (w && !w->destroyed && !w->invalid.IsEmpty() && IsShown(*w)) return true;
  }
  return false;
}

uint32_t WindowSystem::GetQueueStatus(uint32_t flags) {
  backend_.PumpDueInput(*this);
  uint32_t now = 0;
  for (const QueuedMessage& m : input_) {
    if (IsKeyMessage(m.msg.id))
      now |= QS_KEY;
    else if (m.msg.id == WM_MOUSEMOVE)
      now |= QS_MOUSEMOVE;
    else
      now |= QS_MOUSEBUTTON;
  }
  if (!posted_.empty()) now |= QS_POSTMESSAGE;
  const std::optional<uint64_t> due = NextTimerDue({});
  if (due && *due <= backend_.NowMs()) now |= QS_TIMER;
  if (PaintPending()) now |= QS_PAINT;
  const uint32_t changes = queue_changes_ & flags;
  queue_changes_ &= ~flags;
  return ((now & flags) << 16) | changes;
}

uint16_t WindowSystem::GetKeyState(uint32_t virtual_key) const {
  if (virtual_key == 0x01) return pen_down_ ? 0x8000 : 0;  // the pen is the left button
  return key_down_[virtual_key & 0xFF] ? 0x8000 : 0;
}

bool WindowSystem::TranslateMessage(const QueuedMessage& message) {
  if (message.msg.id != WM_KEYDOWN) return false;
  const uint32_t vk = static_cast<uint32_t>(message.msg.wParam);
  char16_t c = 0;
  if (vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE || vk == VK_TAB) {
    c = static_cast<char16_t>(vk);
  } else if (backend_.MakesCharacters()) {
    return false;
  } else if (vk == VK_SPACE || (vk >= '0' && vk <= '9')) {
    c = static_cast<char16_t>(vk);
  } else if (vk >= 'A' && vk <= 'Z') {
    c = static_cast<char16_t>(vk + 32);
  }
  if (c == 0) return false;
  posted_.push_front({message.hwnd, {WM_CHAR, c, message.msg.lParam}, message.time_ms, message.pt});
  return true;
}

intptr_t WindowSystem::DispatchMessage(const QueuedMessage& message) {
  AssertOnThreadStack();
  const Msg& msg = message.msg;
  if (msg.id == WM_TIMER) {
    Timer* t = FindTimer(message.hwnd, msg.wParam);
    // A timer killed after its message was taken gets no more calls.
    if (!t || t->killed) return 0;
    if (t->proc && msg.lParam != 0) {
      if (t->token != static_cast<uint64_t>(msg.lParam)) return 0;
      ++t->dispatch_depth;
      t->proc(*this, t->hwnd, t->id, message.time_ms);
      --t->dispatch_depth;
      ReleaseTimerIfDone(*t);
      return 0;
    }
  }
  Window* w = Find(message.hwnd);
  if (!w) return 0;
  if (msg.id != WM_PAINT) return CallProc(*w, w->proc, msg);
  const Rect before = w->invalid;
  w->painted = false;
  const Hwnd hwnd = w->hwnd;
  const intptr_t result = CallProc(*w, w->proc, msg);
  // A procedure that did not paint still had its turn: the area counts as painted, so that
  // the loop does not offer it again for ever.
  if (Window* still = Find(hwnd); still && !still->painted) ValidateRect(hwnd, &before);
  return result;
}

intptr_t WindowSystem::DefWindowProc(Hwnd hwnd, const Msg& msg) {
  Window* w = Lookup(hwnd);
  if (!w) return 0;
  switch (msg.id) {
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(msg.lParam);
      w->text = text ? std::u16string(text) : std::u16string();
      if (!w->parent) NotifyShellTopLevel();
      return 1;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char16_t*>(msg.lParam);
      if (!buffer || msg.wParam == 0) return 0;
      const size_t n = std::min<size_t>(w->text.size(), msg.wParam - 1);
      std::memcpy(buffer, w->text.data(), n * sizeof(char16_t));
      buffer[n] = 0;
      return static_cast<intptr_t>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<intptr_t>(w->text.size());
    case WM_PAINT: {
      PaintStruct ps;
      BeginPaint(hwnd, ps);
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      const Hgdi brush = classes_[w->class_index].background;
      if (!brush) return 0;
      Rect client;
      GetClientRect(hwnd, client);
      gdi_->FillRect(Hdc{msg.wParam}, client, brush);
      return 1;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_ACTIVATE:
      if (LowWord(msg.wParam) != WA_INACTIVE) {
        // Activation puts the focus on the window unless it is already inside it.
        Hwnd at = focus_;
        while (at && at != hwnd) at = Find(at) ? Find(at)->parent : Hwnd{};
        if (at != hwnd) SetFocus(hwnd);
      }
      return 0;
    case WM_SETFONT:
      w->font = Hgdi{msg.wParam};
      return 0;
    case WM_GETFONT:
      return static_cast<intptr_t>(w->font.value);
    case WM_HELP:
      if (w->parent) return SendMessage(w->parent, WM_HELP, msg.wParam, msg.lParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      TrackScrollBar(*w, msg);
      return 0;
    case WM_MOUSEWHEEL:
      return ScrollByWheel(*w, msg);
    default:
      return 0;
  }
}

}  // namespace scryva::ui

namespace scryva::ui {

// A notch scrolls three lines of the window's own bar (the horizontal one with Shift); a
// window without that bar hands the wheel to its parent.
intptr_t WindowSystem::ScrollByWheel(Window& w, const Msg& msg) {
  const auto turn = static_cast<int16_t>(HighWord(msg.wParam));
  const bool horizontal = (LowWord(msg.wParam) & MK_SHIFT) != 0;
  const int bar = horizontal ? SB_HORZ : SB_VERT;
  const uint32_t style = horizontal ? WS_HSCROLL : WS_VSCROLL;
  if ((w.style & style) == 0 || !ScrollBarShown(w.scroll[bar])) {
    if (w.parent) return SendMessage(w.parent, WM_MOUSEWHEEL, msg.wParam, msg.lParam);
    return 0;
  }
  constexpr int kLinesPerNotch = 3;
  int lines = turn * kLinesPerNotch / WHEEL_DELTA;
  if (lines == 0 && turn != 0) lines = turn > 0 ? 1 : -1;  // a fine turn still moves a line
  const Hwnd hwnd = w.hwnd;
  const uint32_t id = horizontal ? WM_HSCROLL : WM_VSCROLL;
  // Away from the user scrolls back (up or left).
  const uintptr_t code = lines > 0 ? SB_LINEUP : SB_LINEDOWN;
  for (int i = std::abs(lines); i > 0 && IsWindow(hwnd); --i) SendMessage(hwnd, id, code, 0);
  if (IsWindow(hwnd)) SendMessage(hwnd, id, SB_ENDSCROLL, 0);
  return 0;
}

}  // namespace scryva::ui
