// The title strip, full screen and the work area.
#include "platform/ui/shell/full_screen.h"

#include "platform/ui/controls/control_support.h"
#include "platform/ui/shell/menu_bar.h"

namespace scryva::ui {
namespace {

constexpr char16_t kStripClass[] = u"ShellTitleStrip";
constexpr ColorRef kStripColor = Rgb(0x10, 0x28, 0x50);
constexpr ColorRef kStripTextColor = Rgb(0xFF, 0xFF, 0xFF);

// The Done button's area at the strip's right end.
Rect DoneArea(Shell& shell, const Rect& client) {
  return {client.right - shell.Scaled(36), client.top + shell.Scaled(3),
          client.right - shell.Scaled(4), client.bottom - shell.Scaled(3)};
}

bool ActiveHasDone(Shell& shell) {
  return shell.done_windows.count(shell.System().GetActiveWindow().value) != 0;
}

intptr_t StripProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  switch (msg.id) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      Shell& shell = ShellOf(ws);
      Gdi& gdi = ws.Graphics();
      PaintStruct ps;
      const Hdc dc = ws.BeginPaint(hwnd, ps);
      Rect client;
      ws.GetClientRect(hwnd, client);
      FillColor(gdi, dc, client, kStripColor);
      platform::LogFont logical{-shell.Scaled(12), 700, false, 0x20, u"Tahoma"};
      const Hgdi font = gdi.CreateFontIndirect(logical);
      const Hgdi old = gdi.SelectObject(dc, font);
      gdi.SetBkMode(dc, TRANSPARENT);
      gdi.SetTextColor(dc, kStripTextColor);
      const Hwnd active = ws.GetActiveWindow();
      std::u16string title(static_cast<size_t>(ws.GetWindowTextLength(active)), u'\0');
      ws.GetWindowText(active, title.data(), static_cast<int>(title.size()) + 1);
      Rect text{client.left + shell.Scaled(6), client.top, client.right - shell.Scaled(40),
                client.bottom};
      gdi.DrawText(dc, title, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      if (ActiveHasDone(shell)) {
        const Rect done = DoneArea(shell, client);
        FrameColor(gdi, dc, done, kStripTextColor);
        Rect label = done;
        gdi.DrawText(dc, shell.ButtonTexts().done, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      gdi.SelectObject(dc, old);
      gdi.DeleteObject(font);
      ws.EndPaint(hwnd, ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      Shell& shell = ShellOf(ws);
      Rect client;
      ws.GetClientRect(hwnd, client);
      if (ActiveHasDone(shell) && DoneArea(shell, client).Contains(PointFromParam(msg.lParam))) {
        ws.SendMessage(ws.GetActiveWindow(), WM_COMMAND,
                       MakeWParam(static_cast<uint32_t>(IDOK), 0), 0);
      }
      return 0;
    }
    default:
      return ws.DefWindowProc(hwnd, msg);
  }
}

}  // namespace

void RegisterTitleStripClass(WindowSystem& ws) {
  WindowClass cls;
  cls.name = kStripClass;
  cls.proc = StripProc;
  ws.RegisterClass(cls);
}

Hwnd CreateTitleStrip(Shell& shell) {
  WindowSystem& ws = shell.System();
  const Rect screen = shell.ScreenRect();
  const Rect rect{0, 0, screen.right, shell.TitleStripHeight()};
  const Hwnd strip = ws.CreateWindow(kStripClass, nullptr, WS_POPUP, rect, {});
  if (!strip) return {};
  ws.SetExStyle(strip, WS_EX_NOACTIVATE);
  if (!rect.IsEmpty()) ws.SetWindowPos(strip, WindowSystem::kHwndTop, rect, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  return strip;
}

bool SHFullScreen(Shell& shell, Hwnd window, uint32_t flags) {
  WindowSystem& ws = shell.System();
  if (!ws.IsWindow(window)) return false;
  if (flags & (SHFS_HIDETASKBAR | SHFS_SHOWTASKBAR)) {
    shell.strip_hidden = (flags & SHFS_HIDETASKBAR) != 0;
    const bool show = !shell.strip_hidden && shell.TitleStripHeight() > 0;
    if (show) {
      ws.SetWindowPos(shell.title_strip, WindowSystem::kHwndTop, {},
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
      ws.ShowWindow(shell.title_strip, SW_HIDE);
    }
  }
  if (flags & (SHFS_HIDESIPBUTTON | SHFS_SHOWSIPBUTTON)) {
    if (const Hwnd bar = SHFindMenuBar(shell, window)) {
      // The bar keeps the flag in the same place as SHCMBF_HIDESIPBUTTON put it.
      ws.SendMessage(bar, kBarPanelButtonMessage, (flags & SHFS_HIDESIPBUTTON) ? 0 : 1, 0);
    }
  }
  return true;
}

bool SystemParametersInfo(Shell& shell, uint32_t action, uint32_t param, void* data) {
  (void)param;
  if (action != SPI_GETWORKAREA || !data) return false;
  *static_cast<Rect*>(data) = shell.WorkArea();
  return true;
}

}  // namespace scryva::ui
