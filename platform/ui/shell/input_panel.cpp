// The input panel model: on or off, docked above the soft-key bar, drawn as a small keyboard
// whose keys type into the focused window.
#include "platform/ui/shell/input_panel.h"

#include "platform/ui/controls/control_support.h"

namespace scryva::ui {
namespace {

constexpr char16_t kPanelClass[] = u"ShellInputPanel";
constexpr const char16_t* kRows[] = {u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"};

Rect KeyRect(const Rect& client, size_t row, size_t column) {
  const int32_t rows = 4;
  const int32_t height = client.Height() / rows;
  const int32_t width = client.Width() / 10;
  const int32_t indent = static_cast<int32_t>(row) * width / 2;
  const int32_t left = client.left + indent + static_cast<int32_t>(column) * width;
  const int32_t top = client.top + static_cast<int32_t>(row) * height;
  return {left + 1, top + 1, left + width - 1, top + height - 1};
}

Rect SpaceRect(const Rect& client) {
  const int32_t height = client.Height() / 4;
  return {client.left + client.Width() / 4, client.top + 3 * height + 1,
          client.right - client.Width() / 4, client.top + 4 * height - 1};
}

intptr_t PanelProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  switch (msg.id) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      Gdi& gdi = ws.Graphics();
      PaintStruct ps;
      const Hdc dc = ws.BeginPaint(hwnd, ps);
      Rect client;
      ws.GetClientRect(hwnd, client);
      FillColor(gdi, dc, client, Rgb(0xC8, 0xCC, 0xD4));
      platform::LogFont logical{-ShellOf(ws).Scaled(11), 400, false, 0x20, u"Tahoma"};
      const Hgdi font = gdi.CreateFontIndirect(logical);
      const Hgdi old = gdi.SelectObject(dc, font);
      gdi.SetBkMode(dc, TRANSPARENT);
      gdi.SetTextColor(dc, kTextColor);
      for (size_t r = 0; r < std::size(kRows); ++r) {
        const std::u16string_view row = kRows[r];
        for (size_t c = 0; c < row.size(); ++c) {
          Rect key = KeyRect(client, r, c);
          FillColor(gdi, dc, key, kWindowColor);
          gdi.DrawText(dc, row.substr(c, 1), key, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
      }
      FillColor(gdi, dc, SpaceRect(client), kWindowColor);
      gdi.SelectObject(dc, old);
      gdi.DeleteObject(font);
      ws.EndPaint(hwnd, ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      Rect client;
      ws.GetClientRect(hwnd, client);
      const Point p = PointFromParam(msg.lParam);
      char16_t typed = SpaceRect(client).Contains(p) ? u' ' : 0;
      for (size_t r = 0; r < std::size(kRows) && !typed; ++r) {
        const std::u16string_view row = kRows[r];
        for (size_t c = 0; c < row.size(); ++c) {
          if (KeyRect(client, r, c).Contains(p)) typed = row[c];
        }
      }
      if (typed) ws.InjectChar(typed);
      return 0;
    }
    default:
      return ws.DefWindowProc(hwnd, msg);
  }
}

}  // namespace

void RegisterInputPanelClass(WindowSystem& ws) {
  WindowClass cls;
  cls.name = kPanelClass;
  cls.proc = PanelProc;
  ws.RegisterClass(cls);
}

Rect InputPanelRect(Shell& shell) {
  const Rect screen = shell.ScreenRect();
  const int32_t bottom = screen.bottom - shell.MenuBarHeight();
  return {0, std::max(0, bottom - shell.InputPanelHeight()), screen.right, bottom};
}

void SetInputPanel(Shell& shell, bool on) {
  WindowSystem& ws = shell.System();
  if (!ws.GetBackend().ModelsInputPanel()) on = false;
  if (on == shell.panel_on) return;
  shell.panel_on = on;
  if (on) {
    const Rect rect = InputPanelRect(shell);
    if (!ws.IsWindow(shell.input_panel)) {
      shell.input_panel = ws.CreateWindow(kPanelClass, nullptr, WS_POPUP, rect, {});
      ws.SetExStyle(shell.input_panel, WS_EX_NOACTIVATE);
    }
    ws.SetWindowPos(shell.input_panel, WindowSystem::kHwndTop, rect,
                    SWP_SHOWWINDOW | SWP_NOACTIVATE);
  } else if (ws.IsWindow(shell.input_panel)) {
    ws.ShowWindow(shell.input_panel, SW_HIDE);
  }
  // The bars redraw their panel button.
  for (const auto& [parent, bar] : shell.bars) ws.InvalidateRect(bar, nullptr, false);
  ws.InjectSettingChange(SPI_SETSIPINFO, 0);
}

bool SHSipInfo(Shell& shell, uint32_t action, uint32_t param, SipInfo* info) {
  (void)param;
  if (!info || info->cbSize != sizeof(SipInfo)) return false;
  if (action == SPI_SETSIPINFO) {
    SetInputPanel(shell, (info->fdwFlags & SIPF_ON) != 0);
    return true;
  }
  if (action != SPI_GETSIPINFO) return false;
  const Rect panel = InputPanelRect(shell);
  const Rect work = shell.WorkArea();
  info->fdwFlags = (shell.panel_on ? SIPF_ON : 0) | SIPF_DOCKED;
  info->rcSipRect = panel;
  info->rcVisibleDesktop = {work.left, work.top, work.right,
                            shell.panel_on ? panel.top : panel.bottom};
  return true;
}

}  // namespace scryva::ui
