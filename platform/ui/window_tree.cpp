// WindowSystem: classes, creating and destroying windows, the tree, data, text and position.
#include <algorithm>
#include <cassert>
#include <new>

#include "platform/ui/window_records.h"

namespace scryva::ui {
namespace {

char16_t FoldAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// Class names compare without regard to ASCII case, as the platform's do.
bool SameClassName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

WindowSystem::WindowSystem(Backend& backend, platform::FontService* fonts, uint32_t system_number)
    : backend_(backend),
      system_number_(system_number & kMaxSystemNumber),
      thread_stack_(platform::CurrentThreadStackBounds()) {
  const ScreenInfo info = backend_.Screen();
  screen_ = Dib::Create(info.bits_per_pixel, info.width, info.height, true);
  if (!screen_) screen_ = Dib::Create(16, 240, 320, true);
  gdi_ = std::make_unique<Gdi>(*screen_, fonts, info.dpi);
  PaintDesktop(Region(screen_->Bounds()));
}

WindowSystem::~WindowSystem() {
  // Windows still alive are destroyed so that their procedures can release what they hold;
  // nothing is repainted any more.
  shutting_down_ = true;
  while (!top_level_.empty()) {
    const Hwnd h = top_level_.front();
    if (!DestroyWindow(h)) top_level_.erase(top_level_.begin());
  }
}

void WindowSystem::AssertOnThreadStack() const {
  // The window system keeps no state that an engine task's stack may see; calls from such a
  // stack are programming errors.
  [[maybe_unused]] const std::byte* here = platform::CurrentStackPosition();
  assert(!thread_stack_.IsKnown() || (here >= thread_stack_.low && here < thread_stack_.high));
}

int WindowSystem::GetSystemMetrics(int index) const {
  switch (index) {
    case SM_CXSCREEN:
      return screen_->Width();
    case SM_CYSCREEN:
      return screen_->Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 13 * backend_.Screen().dpi / 96;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 8 * backend_.Screen().dpi / 96;
    default:
      return 0;
  }
}

bool WindowSystem::GetPlatformType(char16_t* buffer, size_t capacity) const {
  std::u16string name;
  if (!buffer || capacity == 0 || !backend_.PlatformName(name)) return false;
  const size_t n = std::min(name.size(), capacity - 1);
  std::copy_n(name.begin(), n, buffer);
  buffer[n] = 0;
  return true;
}

bool WindowSystem::RegisterClass(const WindowClass& window_class) {
  AssertOnThreadStack();
  if (window_class.name.empty() || !window_class.proc) {
    last_error_ = ERROR_INVALID_PARAMETER;
    return false;
  }
  for (const WindowClass& c : classes_) {
    if (SameClassName(c.name, window_class.name)) {
      last_error_ = ERROR_CLASS_ALREADY_EXISTS;
      return false;
    }
  }
  classes_.push_back(window_class);
  return true;
}

bool WindowSystem::GetClassName(Hwnd hwnd, std::u16string& out) const {
  const Window* w = Find(hwnd);
  if (!w) return false;
  out = classes_[w->class_index].name;
  return true;
}

WindowSystem::Window* WindowSystem::Find(Hwnd hwnd) const {
  if (!IsSlotHandleOf(hwnd.value, HandleKind::kWindow, system_number_)) return nullptr;
  const uint32_t index = SlotHandleIndex(hwnd.value);
  if (index >= windows_.size() || !windows_[index]) return nullptr;
  Window* w = windows_[index].get();
  if (w->destroyed || w->hwnd != hwnd) return nullptr;
  return w;
}

WindowSystem::Window* WindowSystem::Lookup(Hwnd hwnd) {
  Window* w = Find(hwnd);
  if (!w) last_error_ = ERROR_INVALID_WINDOW_HANDLE;
  return w;
}

bool WindowSystem::IsWindow(Hwnd hwnd) const {
  return Find(hwnd) != nullptr;
}

size_t WindowSystem::LiveWindowCount() const {
  size_t n = 0;
  for (const auto& w : windows_) n += (w && !w->destroyed) ? 1 : 0;
  return n;
}

size_t WindowSystem::AllocatedWindowCount() const {
  size_t n = 0;
  for (const auto& w : windows_) n += w ? 1 : 0;
  return n;
}

Hwnd WindowSystem::CreateWindow(std::u16string_view class_name, const std::u16string* title,
                                uint32_t style, Rect rect, Hwnd parent, uintptr_t id,
                                intptr_t create_param) {
  AssertOnThreadStack();
  size_t class_index = classes_.size();
  for (size_t i = 0; i < classes_.size(); ++i) {
    if (SameClassName(classes_[i].name, class_name)) class_index = i;
  }
  if (class_index == classes_.size()) {
    last_error_ = ERROR_CANNOT_FIND_WND_CLASS;
    return {};
  }
  Window* parent_window = nullptr;
  if (parent) {
    parent_window = Lookup(parent);
    if (!parent_window) return {};
  }
  if ((style & WS_CHILD) != 0 && !parent_window) {
    last_error_ = ERROR_INVALID_PARAMETER;
    return {};
  }
  std::unique_ptr<Window> record(new (std::nothrow) Window);
  if (!record) {
    last_error_ = ERROR_NOT_ENOUGH_MEMORY;
    return {};
  }
  uint32_t index;
  if (!free_window_slots_.empty()) {
    index = free_window_slots_.back();
    free_window_slots_.pop_back();
  } else {
    if (windows_.size() >= kMaxSlots) {
      last_error_ = ERROR_NOT_ENOUGH_MEMORY;
      return {};
    }
    index = static_cast<uint32_t>(windows_.size());
    windows_.emplace_back();
    window_generations_.push_back(0);
  }
  uint32_t& generation = window_generations_[index];
  generation = (generation + 1) & 0xFFFFFF;
  if (generation == 0) generation = 1;
  Window& w = *record;
  w.hwnd = Hwnd{MakeSlotHandle(HandleKind::kWindow, system_number_, generation, index)};
  w.class_index = class_index;
  w.proc = classes_[class_index].proc;
  w.style = style & ~WS_VISIBLE;
  w.id = id;
  w.rect = rect;
  if (title) w.text = *title;
  if (parent_window && (style & WS_CHILD) != 0) {
    w.parent = parent;
    parent_window->children.insert(parent_window->children.begin(), w.hwnd);
  } else {
    if (parent_window) w.owner = parent;  // a top-level window with a parent is owned by it
    top_level_.insert(top_level_.begin(), w.hwnd);
  }
  windows_[index] = std::move(record);
  const Hwnd hwnd = w.hwnd;
  if (SendMessage(hwnd, WM_CREATE, 0, create_param) == -1) {
    DestroyWindow(hwnd);
    last_error_ = ERROR_INVALID_PARAMETER;
    return {};
  }
  if (!IsWindow(hwnd)) return {};  // destroyed itself while being created
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
              static_cast<intptr_t>(MakeWParam(static_cast<uint32_t>(rect.Width()),
                                               static_cast<uint32_t>(rect.Height()))));
  if ((style & WS_VISIBLE) != 0 && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : Hwnd{};
}

std::vector<Hwnd>& WindowSystem::SiblingList(const Window& w) {
  if (w.parent) {
    if (Window* p = Find(w.parent)) return p->children;
  }
  return top_level_;
}

void WindowSystem::Unlink(Window& w) {
  std::vector<Hwnd>& list = SiblingList(w);
  list.erase(std::remove(list.begin(), list.end(), w.hwnd), list.end());
}

bool WindowSystem::DestroyWindow(Hwnd hwnd) {
  AssertOnThreadStack();
  Window* w = Lookup(hwnd);
  if (!w || w->destroying) return false;
  const bool shown = IsShown(*w);
  const Rect area = ScreenWindowRect(*w);
  DestroyTree(*w);
  if (shown && !shutting_down_) ExposeScreenArea(area);
  return true;
}

void WindowSystem::DestroyTree(Window& w) {
  w.destroying = true;
  const Hwnd hwnd = w.hwnd;
  // Owned windows (dialogs) go before their owner.
  for (const Hwnd other : std::vector<Hwnd>(top_level_)) {
    Window* o = Find(other);
    if (o && o->owner == hwnd && !o->destroying) {
      const bool shown = IsShown(*o);
      const Rect area = ScreenWindowRect(*o);
      DestroyTree(*o);
      if (shown && !shutting_down_) ExposeScreenArea(area);
    }
  }
  if (capture_ == hwnd) ReleaseCapture();
  if (focus_ == hwnd) {
    focus_ = {};
  }
  SendMessage(hwnd, WM_DESTROY);
  for (const Hwnd child : std::vector<Hwnd>(w.children)) {
    if (Window* c = Find(child); c && !c->destroying) DestroyTree(*c);
  }
  SendMessage(hwnd, WM_NCDESTROY);
  if (focus_ == hwnd) focus_ = {};
  const bool was_active = active_ == hwnd;
  if (was_active) active_ = {};
  const bool was_left_active = left_active_ == hwnd;
  if (was_left_active) left_active_ = {};
  if (capture_ == hwnd) capture_ = {};
  if (last_down_window_ == hwnd) have_last_down_ = false;
  for (auto& t : timers_) {
    if (t && !t->killed && t->hwnd == hwnd) {
      t->killed = true;
      ReleaseTimerIfDone(*t);
    }
  }
  posted_.erase(std::remove_if(posted_.begin(), posted_.end(),
                               [hwnd](const QueuedMessage& m) { return m.hwnd == hwnd; }),
                posted_.end());
  Unlink(w);
  w.destroyed = true;
  const Hwnd successor = was_active || was_left_active ? ActivationSuccessor(w) : Hwnd{};
  ReleaseWindowIfDone(w);
  PassActivationOn(successor, was_active, was_left_active);
  if (was_active && !active_) NotifyShellTopLevel();
}

void WindowSystem::ReleaseWindowIfDone(Window& w) {
  // A window destroyed inside one of its own procedures is freed when the outermost of them
  // returns; until then its handle already fails every call.
  if (!w.destroyed || w.dispatch_depth > 0) return;
  const uint32_t index = SlotHandleIndex(w.hwnd.value);
  windows_[index].reset();
  free_window_slots_.push_back(index);
}

Hwnd WindowSystem::GetParent(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  if (!w) return {};
  return w->parent ? w->parent : w->owner;
}

bool WindowSystem::SetOwner(Hwnd hwnd, Hwnd owner) {
  Window* w = Lookup(hwnd);
  if (!w || w->parent || (owner && !Lookup(owner))) return false;
  w->owner = owner;
  return true;
}

std::vector<Hwnd> WindowSystem::Children(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w ? w->children : std::vector<Hwnd>{};
}

Hwnd WindowSystem::FindWindow(const std::u16string* class_name, const std::u16string* title) {
  AssertOnThreadStack();
  for (const Hwnd h : top_level_) {
    const Window* w = Find(h);
    if (!w) continue;
    if (class_name && !SameClassName(classes_[w->class_index].name, *class_name)) continue;
    if (title && w->text != *title) continue;
    return h;
  }
  return backend_.Process().FindRemoteWindow(class_name, title, *this);
}

uint64_t WindowSystem::CreateNamedMutex(std::u16string_view name) {
  bool existed = false;
  const uint64_t token = backend_.Process().CreateNamedMutex(name, existed);
  last_error_ =
      token == 0 ? ERROR_INVALID_PARAMETER : (existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return token;
}

void WindowSystem::CloseMutex(uint64_t token) {
  if (token != 0) backend_.Process().ReleaseMutex(token);
}

Cursor WindowSystem::SetCursor(Cursor cursor) {
  const Cursor old = cursor_;
  cursor_ = cursor;
  backend_.SetCursor(cursor);
  return old;
}

bool WindowSystem::Launch(std::string_view program, std::u16string_view arguments) {
  return backend_.Process().Launch(program, arguments);
}

WindowProc WindowSystem::GetWindowProc(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w ? w->proc : nullptr;
}

WindowProc WindowSystem::SetWindowProc(Hwnd hwnd, WindowProc proc) {
  Window* w = Lookup(hwnd);
  if (!w || !proc) return nullptr;
  const WindowProc old = w->proc;
  w->proc = proc;
  return old;
}

void* WindowSystem::GetUserData(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w ? w->user_data : nullptr;
}

void* WindowSystem::SetUserData(Hwnd hwnd, void* data) {
  Window* w = Lookup(hwnd);
  if (!w) return nullptr;
  void* old = w->user_data;
  w->user_data = data;
  return old;
}

ControlState* WindowSystem::GetControlState(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w ? w->control.get() : nullptr;
}

bool WindowSystem::SetControlState(Hwnd hwnd, std::unique_ptr<ControlState> state) {
  Window* w = Lookup(hwnd);
  if (!w) return false;
  w->control = std::move(state);
  return true;
}

uint32_t WindowSystem::GetStyle(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  if (!w) return 0;
  return w->style | (IsWindowVisible(hwnd) ? WS_VISIBLE : 0);
}

void WindowSystem::SetStyle(Hwnd hwnd, uint32_t style) {
  Window* w = Lookup(hwnd);
  if (!w) return;
  const bool visible = (w->style & WS_VISIBLE) != 0;
  w->style = (style & ~WS_VISIBLE) | (visible ? WS_VISIBLE : 0);
}

uint32_t WindowSystem::GetExStyle(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w ? w->ex_style : 0;
}

void WindowSystem::SetExStyle(Hwnd hwnd, uint32_t ex_style) {
  if (Window* w = Lookup(hwnd)) w->ex_style = ex_style;
}

Hwnd WindowSystem::GetOwner(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w ? w->owner : Hwnd{};
}

void WindowSystem::NotifyShellTopLevel() {
  if (shell_ && !shutting_down_) shell_->TopLevelChanged();
}

uintptr_t WindowSystem::GetId(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w ? w->id : 0;
}

bool WindowSystem::SetWindowText(Hwnd hwnd, std::u16string_view text) {
  if (!Lookup(hwnd)) return false;
  const std::u16string copy(text);
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<intptr_t>(copy.c_str())) != 0;
}

int WindowSystem::GetWindowText(Hwnd hwnd, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  if (!Lookup(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<uintptr_t>(capacity),
                                      reinterpret_cast<intptr_t>(buffer)));
}

int WindowSystem::GetWindowTextLength(Hwnd hwnd) {
  if (!Lookup(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH));
}

Rect WindowSystem::ScreenWindowRect(const Window& w) const {
  Rect r = w.rect;
  if (w.parent) {
    if (const Window* p = Find(w.parent)) {
      const Rect client = ScreenClientRect(*p);
      r = r.Offset(client.left, client.top);
    }
  }
  return r;
}

Rect WindowSystem::ClientInWindow(const Window& w) const {
  Rect r{0, 0, w.rect.Width(), w.rect.Height()};
  if ((w.style & WS_BORDER) != 0) r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  const int32_t bar = GetSystemMetrics(SM_CXVSCROLL);
  if ((w.style & WS_VSCROLL) != 0 && ScrollBarShown(w.scroll[SB_VERT])) r.right -= bar;
  if ((w.style & WS_HSCROLL) != 0 && ScrollBarShown(w.scroll[SB_HORZ])) r.bottom -= bar;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

Rect WindowSystem::ScreenClientRect(const Window& w) const {
  const Rect window = ScreenWindowRect(w);
  return ClientInWindow(w).Offset(window.left, window.top);
}

bool WindowSystem::GetWindowRect(Hwnd hwnd, Rect& out) const {
  const Window* w = Find(hwnd);
  if (!w) return false;
  out = ScreenWindowRect(*w);
  return true;
}

bool WindowSystem::GetClientRect(Hwnd hwnd, Rect& out) const {
  const Window* w = Find(hwnd);
  if (!w) return false;
  const Rect client = ClientInWindow(*w);
  out = {0, 0, client.Width(), client.Height()};
  return true;
}

Point WindowSystem::ClientToScreen(Hwnd hwnd, Point p) const {
  const Window* w = Find(hwnd);
  if (!w) return p;
  const Rect client = ScreenClientRect(*w);
  return {p.x + client.left, p.y + client.top};
}

Point WindowSystem::ScreenToClient(Hwnd hwnd, Point p) const {
  const Window* w = Find(hwnd);
  if (!w) return p;
  const Rect client = ScreenClientRect(*w);
  return {p.x - client.left, p.y - client.top};
}

bool WindowSystem::MoveWindow(Hwnd hwnd, Rect rect, bool repaint) {
  (void)repaint;
  return SetWindowPos(hwnd, kHwndTop, rect, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool WindowSystem::SetWindowPos(Hwnd hwnd, Hwnd insert_after, Rect rect, uint32_t flags) {
  AssertOnThreadStack();
  Window* w = Lookup(hwnd);
  if (!w) return false;
  const bool shown_before = IsShown(*w);
  const Rect old_screen = ScreenWindowRect(*w);
  const Rect old_rect = w->rect;
  Rect next = old_rect;
  if ((flags & SWP_NOMOVE) == 0) next = next.Offset(rect.left - next.left, rect.top - next.top);
  if ((flags & SWP_NOSIZE) == 0) {
    next.right = next.left + std::max(0, rect.Width());
    next.bottom = next.top + std::max(0, rect.Height());
  }
  w->rect = next;
  if ((flags & SWP_NOZORDER) == 0) {
    std::vector<Hwnd>& list = SiblingList(*w);
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    if (insert_after == kHwndBottom) {
      list.push_back(hwnd);
    } else if (insert_after == kHwndTop || !insert_after) {
      list.insert(list.begin(), hwnd);
    } else {
      auto at = std::find(list.begin(), list.end(), insert_after);
      list.insert(at == list.end() ? list.begin() : at + 1, hwnd);
    }
  }
  if ((flags & SWP_SHOWWINDOW) != 0) w->style |= WS_VISIBLE;
  if ((flags & SWP_HIDEWINDOW) != 0) w->style &= ~WS_VISIBLE;
  const bool moved = next.left != old_rect.left || next.top != old_rect.top;
  const bool sized = next.Width() != old_rect.Width() || next.Height() != old_rect.Height();
  if (shown_before) ExposeScreenArea(old_screen);
  if (IsShown(*w)) {
    PaintNonClient(*w);
    InvalidateRect(hwnd, nullptr, true);
    for (const Hwnd child : w->children) InvalidateRect(child, nullptr, true);
  }
  uint32_t changed_flags = flags;
  if ((flags & SWP_SHOWWINDOW) != 0 && !shown_before) changed_flags |= SWP_SHOWWINDOW;
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, static_cast<intptr_t>(changed_flags));
  if (moved && IsWindow(hwnd)) {
    SendMessage(hwnd, WM_MOVE, 0, MakePointParam({next.left, next.top}));
  }
  if (sized && IsWindow(hwnd)) {
    const Rect client = ClientInWindow(*w);
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                static_cast<intptr_t>(MakeWParam(static_cast<uint32_t>(client.Width()),
                                                 static_cast<uint32_t>(client.Height()))));
  }
  return true;
}

// A window that appears paints all of itself, its children's borders and bars too: what lay
// beneath them is not theirs to keep.
void WindowSystem::PaintShownTree(Window& w) {
  PaintNonClient(w);
  InvalidateRect(w.hwnd, nullptr, true);
  for (const Hwnd child : std::vector<Hwnd>(w.children)) {
    Window* c = Find(child);
    if (c && !c->destroying && IsShown(*c)) PaintShownTree(*c);
  }
}

bool WindowSystem::ShowWindow(Hwnd hwnd, int command) {
  AssertOnThreadStack();
  Window* w = Lookup(hwnd);
  if (!w) return false;
  const bool was_visible = (w->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  if (show == was_visible) return was_visible;
  const Rect area = ScreenWindowRect(*w);
  const bool shown_before = IsShown(*w);
  SendMessage(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
  w = Find(hwnd);
  if (!w) return was_visible;
  if (show) {
    w->style |= WS_VISIBLE;
    if (IsShown(*w)) PaintShownTree(*w);
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, static_cast<intptr_t>(SWP_SHOWWINDOW));
    // Showing a top-level window activates it, as on the handheld, unless it never takes
    // activation (menus, bars and the title strip).
    if (Window* shown = Find(hwnd);
        shown && !shown->parent && (shown->ex_style & WS_EX_NOACTIVATE) == 0) {
      SetActiveWindow(hwnd);
    }
  } else {
    w->style &= ~WS_VISIBLE;
    if (shown_before) ExposeScreenArea(area);
    if (focus_ == hwnd) focus_ = {};
    // A hidden window hands the activation on to the one that can take it.
    if (active_ == hwnd || left_active_ == hwnd) {
      if (const Hwnd successor = ActivationSuccessor(*w)) {
        if (left_active_ == hwnd) left_active_ = successor;
        if (active_ == hwnd) SetActiveWindow(successor);
      }
    }
  }
  return was_visible;
}

bool WindowSystem::IsShown(const Window& w) const {
  const Window* at = &w;
  while (at) {
    if ((at->style & WS_VISIBLE) == 0) return false;
    if (!at->parent) return true;
    at = Find(at->parent);
  }
  return false;
}

bool WindowSystem::IsWindowVisible(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w && IsShown(*w);
}

bool WindowSystem::EnableWindow(Hwnd hwnd, bool enable) {
  Window* w = Lookup(hwnd);
  if (!w) return false;
  const bool was_disabled = (w->style & WS_DISABLED) != 0;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (was_disabled == enable) SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0);
  return was_disabled;
}

bool WindowSystem::SetScrollInfo(Hwnd hwnd, int bar, const ScrollInfo& info, bool redraw) {
  Window* w = Lookup(hwnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return false;
  const Rect client_before = ClientInWindow(*w);
  ScrollInfo& s = w->scroll[bar];
  s = info;
  if (s.max < s.min) s.max = s.min;
  // The largest position leaves the page's last unit at the maximum.
  const int64_t page_rest = s.page > 0 ? int64_t{s.page} - 1 : 0;
  const auto largest = static_cast<int32_t>(std::max<int64_t>(s.min, int64_t{s.max} - page_rest));
  s.pos = std::clamp(s.pos, s.min, largest);
  s.track_pos = s.pos;
  const Rect client_after = ClientInWindow(*w);
  if (client_after != client_before) {
    // The bar appeared or went: the client area changed size, and the window is told so.
    if (IsShown(*w)) ExposeScreenArea(ScreenWindowRect(*w));
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                static_cast<intptr_t>(MakeWParam(static_cast<uint32_t>(client_after.Width()),
                                                 static_cast<uint32_t>(client_after.Height()))));
    return IsWindow(hwnd);
  }
  if (redraw && IsShown(*w)) PaintNonClient(*w);
  return true;
}

bool WindowSystem::GetScrollInfo(Hwnd hwnd, int bar, ScrollInfo& out) const {
  const Window* w = Find(hwnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return false;
  out = w->scroll[bar];
  return true;
}

void WindowSystem::CollectTree(const std::vector<Hwnd>& list, int depth,
                               std::vector<WindowInfo>& out) const {
  for (const Hwnd h : list) {
    const Window* w = Find(h);
    if (!w) continue;
    out.push_back(
        {h, classes_[w->class_index].name, w->text, ScreenWindowRect(*w), IsShown(*w), depth});
    CollectTree(w->children, depth + 1, out);
  }
}

std::vector<WindowInfo> WindowSystem::WindowTree() const {
  std::vector<WindowInfo> out;
  CollectTree(top_level_, 0, out);
  return out;
}

}  // namespace scryva::ui
