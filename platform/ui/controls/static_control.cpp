// A static: its text wrapped to its width in its font (a word wider than the static between
// its characters), left, centred or right; a tap tells
// the parent only with SS_NOTIFY.
#include "platform/ui/controls/control_support.h"
#include "platform/ui/controls/controls.h"

namespace scryva::ui {

namespace {

void PaintStatic(WindowSystem& system, Hwnd hwnd) {
  Gdi& gdi = system.Graphics();
  PaintStruct ps;
  const Hdc dc = system.BeginPaint(hwnd, ps);
  Rect client;
  system.GetClientRect(hwnd, client);
  FillColor(gdi, dc, client, kWindowColor);
  {
    ControlFont font(system, hwnd, dc);
    gdi.SetBkMode(dc, TRANSPARENT);
    gdi.SetTextColor(dc, IsEnabled(system, hwnd) ? kTextColor : kDisabledColor);
    std::u16string text(static_cast<size_t>(system.GetWindowTextLength(hwnd)), u'\0');
    system.GetWindowText(hwnd, text.data(), static_cast<int>(text.size()) + 1);
    const uint32_t align = system.GetStyle(hwnd) & 3;
    Rect box = client;
    gdi.DrawText(dc, text, box,
                 DT_EDITCONTROL | (align == SS_CENTER  ? DT_CENTER
                                   : align == SS_RIGHT ? DT_RIGHT
                                                       : DT_LEFT));
  }
  system.EndPaint(hwnd, ps);
}

}  // namespace

intptr_t StaticProc(WindowSystem& system, Hwnd hwnd, const Msg& msg) {
  switch (msg.id) {
    case WM_PAINT:
      PaintStatic(system, hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_ENABLE: {
      const intptr_t result = system.DefWindowProc(hwnd, msg);
      system.InvalidateRect(hwnd, nullptr, true);
      return result;
    }
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONUP:
      if (system.GetStyle(hwnd) & SS_NOTIFY) NotifyCommand(system, hwnd, STN_CLICKED);
      return 0;
    default:
      return system.DefWindowProc(hwnd, msg);
  }
}

}  // namespace scryva::ui
