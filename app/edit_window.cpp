#include "app/edit_window.h"

#include <algorithm>
#include <string>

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
  font_height_ = -1;
  FitFont();
}

void EditWindow::SetText(const char16_t* text) {
  AppHostWindow::SetText(text);
  if (hwnd_) FitFont();
}

ui::Hgdi EditWindow::MakeFont(int32_t height) {
  platform::LogFont logical;
  logical.height = height;
  logical.weight = 400;
  logical.pitch_and_family = 0x20;  // swiss
  logical.face = u"Arial";
  return state_.system.Graphics().CreateFontIndirect(logical);
}

int32_t EditWindow::TextWidthIn(ui::Hgdi font, std::u16string_view text) {
  ui::WindowSystem& system = state_.system;
  ui::Gdi& gdi = system.Graphics();
  const ui::Hdc dc = system.GetDC(hwnd_);
  const ui::Hgdi previous = gdi.SelectObject(dc, font);
  ui::Size size;
  gdi.GetTextExtentPoint(dc, text, size);
  if (previous) gdi.SelectObject(dc, previous);
  system.ReleaseDC(hwnd_, dc);
  return size.cx;
}

void EditWindow::FitFont() {
  ui::WindowSystem& system = state_.system;
  ui::Gdi& gdi = system.Graphics();
  const IntRect rect = GetRect();
  const int32_t nominal = EditFontHeight(rect.y1 - rect.y0);
  ui::Rect area;
  system.SendMessage(hwnd_, ui::EM_GETRECT, 0, reinterpret_cast<intptr_t>(&area));
  // The caret stands after the last character.
  const int32_t room = area.Width() - 1;
  std::u16string text(static_cast<size_t>(std::max(0, system.GetWindowTextLength(hwnd_))) + 1,
                      u'\0');
  text.resize(static_cast<size_t>(
      std::max(0, system.GetWindowText(hwnd_, text.data(), static_cast<int>(text.size())))));
  int32_t height = nominal;
  ui::Hgdi font = MakeFont(height);
  int32_t width = font ? TextWidthIn(font, text) : 0;
  // Text widths follow the font's height closely: a guess in proportion lands at the answer or
  // just below it, and one step up finds the largest that fits.
  bool guessed = false;
  while (font && width > room && height > kSmallestEditFontHeight) {
    const int32_t guess = room > 0 ? static_cast<int32_t>(int64_t{height} * room / width) : 0;
    height = std::max(kSmallestEditFontHeight, std::min(height - 1, guess));
    gdi.DeleteObject(font);
    font = MakeFont(height);
    width = font ? TextWidthIn(font, text) : 0;
    guessed = true;
  }
  while (font && guessed && width <= room && height < nominal) {
    const ui::Hgdi larger = MakeFont(height + 1);
    const int32_t larger_width = larger ? TextWidthIn(larger, text) : room + 1;
    if (larger_width > room) {
      if (larger) gdi.DeleteObject(larger);
      break;
    }
    gdi.DeleteObject(font);
    font = larger;
    width = larger_width;
    ++height;
  }
  if (font && height == font_height_) {
    gdi.DeleteObject(font);
    return;
  }
  // The control lets go of the old font before it is deleted.
  system.SendMessage(hwnd_, ui::WM_SETFONT, 0, 0);
  if (font_) gdi.DeleteObject(font_);
  font_ = font;
  font_height_ = font ? height : -1;
  system.SendMessage(hwnd_, ui::WM_SETFONT, static_cast<uintptr_t>(font_.value), 1);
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
