#include "app/edit_window.h"

#include "app/viewer_entries.h"

namespace scryva::app {

int32_t EditFontHeight(int32_t field_height) {
  return static_cast<int32_t>(int64_t{12} * field_height / 17);
}

EditWindow::~EditWindow() {
  ui::WindowSystem& system = state_.system;
  if (hwnd_ && system.IsWindow(hwnd_)) system.SendMessage(hwnd_, ui::WM_SETFONT, 0, 0);
  if (font_) system.Graphics().DeleteObject(font_);
}

bool EditWindow::Attach() {
  replaced_ = state_.system.SetWindowProc(hwnd_, EditWindowProc);
  return true;
}

void EditWindow::SetRect(const IntRect& rect) {
  AppHostWindow::SetRect(rect);
  if (!hwnd_) return;
  ui::Gdi& gdi = state_.system.Graphics();
  // The control lets go of the old font before it is deleted.
  state_.system.SendMessage(hwnd_, ui::WM_SETFONT, 0, 0);
  if (font_) gdi.DeleteObject(font_);
  platform::LogFont logical;
  logical.height = EditFontHeight(rect.y1 - rect.y0);
  logical.weight = 400;
  logical.pitch_and_family = 0x20;  // swiss
  logical.face = u"Arial";
  font_ = gdi.CreateFontIndirect(logical);
  state_.system.SendMessage(hwnd_, ui::WM_SETFONT, static_cast<uintptr_t>(font_.value), 1);
}

intptr_t EditWindowProc(ui::WindowSystem& system, ui::Hwnd window, const ui::Msg& msg) {
  auto* edit = dynamic_cast<EditWindow*>(HostWindowOf(system, window));
  if (edit == nullptr) return 0;
  ShellState& state = edit->State();
  if (msg.id == ui::WM_KEYDOWN && msg.wParam == ui::VK_RETURN) {
    if (state.context != nullptr) state.viewer.PageNumberEnter(*state.context, edit);
    return 0;
  }
  // No line break and no beep for Enter.
  if (msg.id == ui::WM_CHAR && msg.wParam == 13) return 0;
  // Back erases the character before the caret (or the selection), as Backspace does; the
  // character it would make is none.
  if (msg.wParam == ui::VK_TBACK) {
    if (msg.id == ui::WM_KEYDOWN) {
      const ui::WindowProc replaced = edit->ReplacedProc();
      system.CallWindowProc(replaced, window, {ui::WM_KEYDOWN, ui::VK_BACK, msg.lParam});
      if (!system.IsWindow(window)) return 0;
      system.CallWindowProc(replaced, window, {ui::WM_CHAR, ui::VK_BACK, msg.lParam});
      return 0;
    }
    if (msg.id == ui::WM_CHAR || msg.id == ui::WM_KEYUP) return 0;
  }
  return system.CallWindowProc(edit->ReplacedProc(), window, msg);
}

}  // namespace scryva::app
