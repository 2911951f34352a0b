#include "app/app_host_window.h"

#include <algorithm>

#include "app/drawing_targets.h"
#include "platform/ui/shell/full_screen.h"
#include "platform/ui/shell/input_panel.h"
#include "platform/ui/shell/menu_bar.h"
#include "viewer/session/viewer_context.h"

namespace scryva::app {
namespace {

ui::Rect ToUi(const IntRect& r) { return {r.x0, r.y0, r.x1, r.y1}; }
IntRect FromUi(const ui::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool Bordered(ui::WindowSystem& system, ui::Hwnd window) {
  return (system.GetStyle(window) & ui::WS_BORDER) != 0;
}

// A bordered window's rectangle without its border; empty ones stay as they are.
ui::Rect Shrunk(const ShellState& state, ui::Rect r) {
  if (r.IsEmpty()) return r;
  return {r.left + state.border_width, r.top + state.border_height, r.right - state.border_width,
          r.bottom - state.border_height};
}
ui::Rect Grown(const ShellState& state, ui::Rect r) {
  if (r.IsEmpty()) return r;
  return {r.left - state.border_width, r.top - state.border_height, r.right + state.border_width,
          r.bottom + state.border_height};
}

// The soft keys of a bar: taken over (a press reaches the window as a hot key) or given
// their usual handling back.
void OverrideSoftKeys(ui::Shell& shell, ui::Hwnd bar, bool take_over) {
  const intptr_t flags = take_over ? 0x30003 : 3;
  ui::WindowSystem& system = shell.System();
  system.SendMessage(bar, ui::SHCMBM_OVERRIDEKEY, ui::VK_TSOFT2, flags);
  system.SendMessage(bar, ui::SHCMBM_OVERRIDEKEY, ui::VK_TSOFT1, flags);
}

}  // namespace

AppHostWindow::~AppHostWindow() {
  popups_.clear();
  if (state_.full_screen_window == this) {
    state_.full_screen_window = nullptr;
    state_.full_screen_bar = {};
  }
  if (hwnd_) {
    state_.windows.erase(hwnd_.value);
    if (state_.system.IsWindow(hwnd_)) {
      state_.system.SetUserData(hwnd_, nullptr);
      state_.system.DestroyWindow(hwnd_);
    }
  }
}

bool AppHostWindow::Create(std::u16string_view class_name, uint32_t style,
                           AppHostWindow* parent) {
  ui::WindowSystem& system = state_.system;
  const std::u16string title = kMainClassName;
  const ui::Hwnd parent_window = parent != nullptr ? parent->Handle() : ui::Hwnd{};
  const ui::Hwnd hwnd = system.CreateWindow(class_name, parent == nullptr ? &title : nullptr,
                                            style, {}, parent_window);
  if (!hwnd) return false;
  hwnd_ = hwnd;
  active_ = system.GetActiveWindow() == hwnd;
  state_.windows[hwnd.value] = this;
  system.SetUserData(hwnd, this);
  if (parent == nullptr) {
    top_level_ = true;
    system.GetBackend().ShowTitle(title);
    ui::ShMenuBarInfo info;
    info.hwndParent = hwnd;
    info.nToolBarId = kStartMenuBar;
    info.hInstRes = &state_.resources;
    ui::Rect bar;
    if (!ui::SHCreateMenuBar(state_.shell, info) || !system.GetWindowRect(info.hwndMB, bar)) {
      state_.windows.erase(hwnd.value);
      system.SetUserData(hwnd, nullptr);
      system.DestroyWindow(hwnd);
      hwnd_ = {};
      return false;
    }
    state_.menu_bar_height = bar.Height();
    // A second start's command line reaches the program once it has a window to take it.
    system.GetBackend().ListenForHandOver(hwnd);
  }
  if ((style & (ui::WS_VSCROLL | ui::WS_HSCROLL)) != 0) {
    system.SetScrollInfo(hwnd, ui::SB_HORZ, {}, true);
    system.SetScrollInfo(hwnd, ui::SB_VERT, {}, true);
  }
  return Attach();
}

void AppHostWindow::SetRect(const IntRect& rect) {
  if (!hwnd_) return;
  if (GetRect() == rect) return;
  ui::WindowSystem& system = state_.system;
  const bool bordered = Bordered(system, hwnd_);
  const ui::Rect target = bordered ? Grown(state_, ToUi(rect)) : ToUi(rect);
  // Bordered windows also go below their siblings.
  system.SetWindowPos(hwnd_, ui::WindowSystem::kHwndBottom, target,
                      bordered ? 0 : ui::SWP_NOZORDER);
}

IntRect AppHostWindow::GetRect() {
  if (!hwnd_) return {};
  ui::WindowSystem& system = state_.system;
  ui::Rect r;
  if (!system.GetWindowRect(hwnd_, r)) return {};
  if (Bordered(system, hwnd_)) r = Shrunk(state_, r);
  const ui::Hwnd parent = system.GetParent(hwnd_);
  if ((system.GetStyle(hwnd_) & ui::WS_CHILD) != 0 && parent) {
    ui::Rect p;
    if (system.GetWindowRect(parent, p)) {
      if (Bordered(system, parent)) p = Shrunk(state_, p);
      r = r.Offset(-p.left, -p.top);
    }
  }
  return FromUi(r);
}

void AppHostWindow::Show(bool visible) {
  if (!hwnd_) return;
  if (state_.system.IsWindowVisible(hwnd_) != visible)
    state_.system.ShowWindow(hwnd_, visible ? ui::SW_SHOW : ui::SW_HIDE);
}

DrawingTarget* AppHostWindow::AcquireDrawingTarget(int32_t kind) {
  ui::WindowSystem& system = state_.system;
  if (!hwnd_) return new DcDrawingTarget(system.Graphics(), ui::Hdc{});
  if (kind == 1 && pending_draw_item != nullptr)
    return new DcDrawingTarget(system.Graphics(), pending_draw_item->hDC);
  if (kind == 1) return new PaintDrawingTarget(system, hwnd_);
  return new WindowDrawingTarget(system, hwnd_);
}

void AppHostWindow::ReleaseDrawingTarget(DrawingTarget* target) { delete target; }

void AppHostWindow::SetText(const char16_t* text) {
  if (!hwnd_) return;
  const std::u16string_view shown = text != nullptr ? text : u"";
  if (state_.system.SetWindowText(hwnd_, shown) && top_level_)
    state_.system.GetBackend().ShowTitle(shown);
}

const char16_t* AppHostWindow::GetText() {
  if (!hwnd_) return text_.Characters();
  // Larger buffers until the text fits with room to spare, as a short buffer cuts it.
  for (int capacity = 200;; capacity += 200) {
    HostString buffer;
    char16_t* units = buffer.Resize(capacity);
    if (units == nullptr) return text_.Characters();
    const int count = state_.system.GetWindowText(hwnd_, units, capacity);
    if (count < capacity - 1) {
      if (count <= 0) {
        text_.AssignText(nullptr);
      } else {
        buffer.TrimAtNul();
        text_ = std::move(buffer);
      }
      return text_.Characters();
    }
  }
}

void AppHostWindow::SelectAllText() {
  if (!hwnd_) return;
  std::u16string name;
  if (!state_.system.GetClassName(hwnd_, name)) return;
  name.resize(std::min<size_t>(name.size(), 10));
  for (char16_t& c : name) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  if (name != u"EDIT") return;
  state_.system.SendMessage(hwnd_, ui::EM_SETSEL, 0, -1);
  state_.system.SendMessage(hwnd_, ui::EM_SCROLLCARET, 0, 0);
}

void AppHostWindow::SetScrollBars(const ScrollBarSettings& s) {
  if (!hwnd_) return;
  auto apply = [&](int bar, int32_t position, int32_t end, int32_t total, bool none) {
    ui::ScrollInfo info;
    if (!none) {
      info.max = total;
      info.page = static_cast<uint32_t>(static_cast<int64_t>(end) - position);
      info.pos = position;
    }
    state_.system.SetScrollInfo(hwnd_, bar, info, true);
  };
  apply(ui::SB_HORZ, s.horizontal_position, s.horizontal_end, s.horizontal_total,
        s.no_horizontal_bar);
  apply(ui::SB_VERT, s.vertical_position, s.vertical_end, s.vertical_total, s.no_vertical_bar);
}

int32_t AppHostWindow::HorizontalScrollBarHeight() {
  return state_.system.GetSystemMetrics(ui::SM_CYHSCROLL);
}

int32_t AppHostWindow::VerticalScrollBarWidth() {
  return state_.system.GetSystemMetrics(ui::SM_CXVSCROLL);
}

void AppHostWindow::Focus() {
  if (hwnd_ && state_.system.GetFocus() != hwnd_) state_.system.SetFocus(hwnd_);
}

void AppHostWindow::AddPopup(ui::Hmenu menu, uint32_t node) {
  popups_.emplace_back(menu.value, node);
}

uint32_t AppHostWindow::FindPopup(ui::Hmenu menu) const {
  for (auto it = popups_.rbegin(); it != popups_.rend(); ++it) {
    if (it->first == menu.value) return it->second;
  }
  return 0;
}

void AppHostWindow::SetFullScreen(bool on) {
  if (on == (full_screen_ != kFullScreenOff)) return;
  if (on) {
    state_.full_screen_window = this;
    state_.full_screen_bar = ui::SHFindMenuBar(state_.shell, hwnd_);
    full_screen_ = kFullScreenOn;
  } else {
    state_.full_screen_window = nullptr;
    state_.full_screen_bar = {};
    full_screen_ = kFullScreenOff;
  }
  // On a desktop the window fills the display, as the page fills the window; the screen's new
  // size comes back as a setting change, which lays the window out again.
  state_.system.GetBackend().FillDisplay(on);
  ApplyFullScreenLayout();
}

void AppHostWindow::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  ApplyFullScreenLayout();
}

void AppHostWindow::SuspendFullScreen() {
  if (full_screen_ != kFullScreenOn) return;
  full_screen_ = kFullScreenSuspended;
  ApplyFullScreenLayout();
}

void AppHostWindow::ResumeFullScreen() {
  if (full_screen_ != kFullScreenSuspended || state_.suspension_count != 0) return;
  full_screen_ = kFullScreenOn;
  ApplyFullScreenLayout();
}

void AppHostWindow::MenuBarReplaced(ui::Hwnd bar) {
  if (state_.full_screen_window != this) return;
  state_.full_screen_bar = bar;
  ApplyFullScreenLayout();
}

void AppHostWindow::MoveIfMoved(ui::Hwnd window, const ui::Rect& target) {
  ui::WindowSystem& system = state_.system;
  ui::Rect now;
  if (!window || !system.GetWindowRect(window, now) || now == target) return;
  system.MoveWindow(window, target, true);
}

void AppHostWindow::ApplyFullScreenLayout() {
  if (!hwnd_) return;
  ui::Shell& shell = state_.shell;
  ui::WindowSystem& system = state_.system;
  const int32_t width = system.GetSystemMetrics(ui::SM_CXSCREEN);
  const int32_t height = system.GetSystemMetrics(ui::SM_CYSCREEN);
  const int32_t bar_height = state_.menu_bar_height;
  const ui::Hwnd bar = state_.full_screen_bar;
  if (state_.full_screen_window == this && active_ && full_screen_ == kFullScreenOn) {
    ui::SHFullScreen(shell, hwnd_, ui::SHFS_HIDETASKBAR | ui::SHFS_HIDESIPBUTTON);
    MoveIfMoved(hwnd_, {0, 0, width, height});
    MoveIfMoved(bar, {0, height, width, height + bar_height});
    OverrideSoftKeys(shell, bar, true);
    return;
  }
  if (state_.full_screen_window == this) {
    MoveIfMoved(bar, {0, height - bar_height, width, height});
    OverrideSoftKeys(shell, bar, false);
    ui::SHFullScreen(shell, hwnd_, ui::SHFS_SHOWTASKBAR | ui::SHFS_SHOWSIPBUTTON);
    return;
  }
  const ui::Hwnd own_bar = ui::SHFindMenuBar(shell, hwnd_);
  OverrideSoftKeys(shell, own_bar, false);
  ui::SHFullScreen(shell, hwnd_, ui::SHFS_SHOWTASKBAR | ui::SHFS_SHOWSIPBUTTON);
  MoveIfMoved(own_bar, {0, height - bar_height, width, height});
  ui::Rect work;
  ui::SystemParametersInfo(shell, ui::SPI_GETWORKAREA, 0, &work);
  if (active_) {
    ui::SipInfo sip;
    const bool panel_up =
        ui::SHSipInfo(shell, ui::SPI_GETSIPINFO, 0, &sip) && (sip.fdwFlags & ui::SIPF_ON) != 0;
    panel_top_ = panel_up ? std::optional<int32_t>(sip.rcSipRect.top) : std::nullopt;
  }
  const int32_t bottom = panel_top_.value_or(height - bar_height);
  MoveIfMoved(hwnd_, {work.left, work.top, work.right, bottom});
}

AppHostWindow* HostWindowOf(ui::WindowSystem& system, ui::Hwnd window) {
  ShellState* state = StateOf(system);
  if (state == nullptr || !window) return nullptr;
  const auto it = state->windows.find(window.value);
  return it == state->windows.end() ? nullptr : it->second;
}

AppHostWindow* MainWindowObject(ShellState& state) {
  if (state.context == nullptr) return nullptr;
  return dynamic_cast<AppHostWindow*>(ViewerGetMainWindow(*state.context));
}

}  // namespace scryva::app
