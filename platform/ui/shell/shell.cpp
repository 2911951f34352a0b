// The shell object: its classes and windows, the language of the standard buttons, and the
// soft keys and Back that reach the active window's bar before any loop sees them.
#include "platform/ui/shell/shell.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ui/controls/controls.h"
#include "platform/ui/shell/dialog.h"
#include "platform/ui/shell/full_screen.h"
#include "platform/ui/shell/input_panel.h"
#include "platform/ui/shell/menu.h"
#include "platform/ui/shell/menu_bar.h"

namespace scryva::ui {

Shell::Shell(WindowSystem& system, const ResourceTable& resources, ShellOptions options)
    : system_(system), resources_(resources), options_(std::move(options)) {
  std::u16string name;
  smartphone_ = system_.GetBackend().PlatformName(name) && name == u"Smartphone";
  InitCommonControls(system_);
  RegisterMenuClasses(system_);
  RegisterMenuBarClass(system_);
  RegisterTitleStripClass(system_);
  RegisterInputPanelClass(system_);
  RegisterDialogClass(system_);
  system_.SetShell(this);
  title_strip = CreateTitleStrip(*this);
}

Shell::~Shell() {
  // The program's windows go first, while their procedures can still reach the shell.
  for (const WindowInfo& info : system_.WindowTree()) {
    if (info.depth == 0 && info.hwnd != title_strip && info.hwnd != input_panel)
      system_.DestroyWindow(info.hwnd);
  }
  system_.DestroyWindow(title_strip);
  system_.DestroyWindow(input_panel);
  system_.SetShell(nullptr);
}

Shell& ShellOf(WindowSystem& system) {
  auto* shell = dynamic_cast<Shell*>(system.GetShell());
  // The shell destroys every window before it goes, so a window's procedure always finds it.
  // Checked in every build, assertions on or off, so that none reads through a null shell.
  if (shell == nullptr) {
    std::fputs("the shell's windows exist only while the shell does\n", stderr);
    std::abort();
  }
  return *shell;
}

int32_t Shell::Scaled(int32_t pixels_at_96) const {
  const int32_t dpi = system_.GetBackend().Screen().dpi;
  return static_cast<int32_t>(int64_t{pixels_at_96} * (dpi > 0 ? dpi : 96) / 96);
}

Rect Shell::ScreenRect() const {
  return {0, 0, system_.GetSystemMetrics(SM_CXSCREEN), system_.GetSystemMetrics(SM_CYSCREEN)};
}

Rect Shell::WorkArea() const {
  Rect r = ScreenRect();
  r.top = std::min(r.bottom, TitleStripHeight());
  return r;
}

const ShellButtonTexts& Shell::ButtonTexts() const {
  const uint16_t language = system_.GetUserDefaultUILanguage();
  if (const auto it = texts_.find(language); it != texts_.end()) return it->second;
  // The same primary language in another country.
  for (const auto& [id, texts] : texts_) {
    if ((id & 0x3FF) == (language & 0x3FF)) return texts;
  }
  return english_;
}

bool Shell::TakeMenuBarFailure() {
  if (failing_bars_ <= 0) return false;
  --failing_bars_;
  return true;
}

bool Shell::FilterInput(const QueuedMessage& message) {
  // While a menu is open its loop takes every key itself.
  if (menu_loops > 0) return false;
  const uint32_t id = message.msg.id;
  if (id != WM_KEYDOWN && id != WM_KEYUP) return false;
  const auto key = static_cast<uint32_t>(message.msg.wParam);
  if (key != VK_F1 && key != VK_F2 && key != VK_TBACK) return false;
  const Hwnd active = system_.GetActiveWindow();
  const Hwnd bar = SHFindMenuBar(*this, active);
  if (!bar) return false;
  if (key == VK_TBACK) {
    // Back goes to the focus window unless the bar wants to hear of it or it cancels a dialog.
    const uint32_t flags = MenuBarOverride(*this, bar, key);
    const bool cancels = !(flags & SHMBOF_NODEFAULT) && IsDialogWindow(*this, active);
    if (!(flags & SHMBOF_NOTIFY) && !cancels) return false;
  }
  system_.PostMessage(bar, kBarKeyMessage, key, id == WM_KEYDOWN ? 1 : 0);
  return true;
}

void Shell::RaiseShellWindows() {
  if (raising_) return;
  raising_ = true;
  for (const Hwnd h : {title_strip, input_panel}) {
    if (system_.IsWindowVisible(h))
      system_.SetWindowPos(h, WindowSystem::kHwndTop, {}, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  raising_ = false;
}

void Shell::TopLevelChanged() {
  if (!system_.IsWindow(title_strip)) return;
  system_.InvalidateRect(title_strip, nullptr, false);
  RaiseShellWindows();
}

void Shell::ToggleInputPanel() { SetInputPanel(*this, !panel_on); }

void Shell::ResizeFullScreenDialog(Hwnd dialog) {
  if (!full_screen_sizing.count(dialog.value) || !system_.IsWindow(dialog)) return;
  Rect area = WorkArea();
  if (SHFindMenuBar(*this, dialog)) area.bottom = std::max(area.top, area.bottom - MenuBarHeight());
  system_.MoveWindow(dialog, area, true);
}

void Shell::FollowScreen() {
  const Rect screen = ScreenRect();
  if (system_.IsWindow(title_strip)) {
    system_.MoveWindow(title_strip, {0, 0, screen.right, TitleStripHeight()}, true);
  }
  for (const auto& [parent, bar] : std::map<uint64_t, Hwnd>(bars)) {
    if (system_.IsWindow(bar)) {
      system_.MoveWindow(bar, {0, screen.bottom - MenuBarHeight(), screen.right, screen.bottom}, true);
    }
  }
  for (const uint64_t dialog : std::set<uint64_t>(full_screen_sizing)) {
    ResizeFullScreenDialog(Hwnd{dialog});
  }
}

}  // namespace scryva::ui
