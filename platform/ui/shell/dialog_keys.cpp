// Keyboard navigation in dialogs: each control is asked which keys it wants (WM_GETDLGCODE);
// Tab and the arrows it does not want move among the tab stops, Enter clicks a focused push
// button or else means OK, Esc means cancel.
#include <algorithm>
#include <vector>

#include "platform/ui/shell/dialog.h"

namespace scryva::ui {
namespace {

bool IsTabStop(WindowSystem& ws, Hwnd hwnd) {
  const uint32_t style = ws.GetStyle(hwnd);
  // The control's own visibility: a dialog being made is not shown yet.
  return (style & WS_TABSTOP) && !(style & WS_DISABLED) && (style & WS_VISIBLE);
}

bool InDialog(WindowSystem& ws, Hwnd dialog, Hwnd hwnd) {
  for (Hwnd at = hwnd; at; at = ws.GetParent(at)) {
    if (at == dialog) return true;
    if (!(ws.GetStyle(at) & WS_CHILD)) return false;
  }
  return false;
}

void Command(WindowSystem& ws, Hwnd dialog, uint32_t id, Hwnd control) {
  ws.SendMessage(dialog, WM_COMMAND, MakeWParam(id, BN_CLICKED), HwndParam(control));
}

}  // namespace

Hwnd GetNextDlgTabItem(WindowSystem& ws, Hwnd dialog, Hwnd from, bool previous) {
  // Children are kept front first; the tab order is the order of creation, back to front.
  std::vector<Hwnd> order = ws.Children(dialog);
  std::reverse(order.begin(), order.end());
  if (order.empty()) return {};
  const auto n = static_cast<ptrdiff_t>(order.size());
  ptrdiff_t start = previous ? 0 : -1;
  for (ptrdiff_t i = 0; i < n; ++i) {
    if (order[static_cast<size_t>(i)] == from) start = i;
  }
  if (!from && previous) start = 0;
  for (ptrdiff_t k = 1; k <= n; ++k) {
    const ptrdiff_t i = ((start + (previous ? -k : k)) % n + n) % n;
    const Hwnd h = order[static_cast<size_t>(i)];
    if (IsTabStop(ws, h)) return h;
  }
  return {};
}

bool IsDialogMessage(Shell& shell, Hwnd dialog, const QueuedMessage& message) {
  WindowSystem& ws = shell.System();
  const uint32_t id = message.msg.id;
  if (id != WM_KEYDOWN && id != WM_CHAR) return false;
  if (!InDialog(ws, dialog, message.hwnd)) return false;
  const auto key = static_cast<uint32_t>(message.msg.wParam);
  const Hwnd target = message.hwnd;
  intptr_t code = 0;
  if (target != dialog) {
    code = ws.SendMessage(target, WM_GETDLGCODE, key, reinterpret_cast<intptr_t>(&message.msg));
    if (!ws.IsWindow(dialog)) return true;
  }
  if (code & DLGC_WANTALLKEYS) return false;
  if (id == WM_CHAR) {
    // The characters of the keys the dialog takes never reach a control.
    return key == u'\t' || key == u'\r' || key == 0x1B;
  }
  switch (key) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return false;
      const bool back = ws.GetKeyState(VK_SHIFT) & 0x8000;
      const Hwnd next = GetNextDlgTabItem(ws, dialog, target == dialog ? Hwnd{} : target, back);
      if (next) {
        ws.SetFocus(next);
        if (ws.IsWindow(next) &&
            (ws.SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) {
          ws.SendMessage(next, EM_SETSEL, 0, -1);
        }
      }
      return true;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return false;
      const bool back = key == VK_LEFT || key == VK_UP;
      if (const Hwnd next = GetNextDlgTabItem(ws, dialog, target == dialog ? Hwnd{} : target, back))
        ws.SetFocus(next);
      return true;
    }
    case VK_RETURN:
      if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        Command(ws, dialog, static_cast<uint32_t>(ws.GetId(target)), target);
      } else {
        Command(ws, dialog, static_cast<uint32_t>(IDOK), GetDlgItem(ws, dialog, IDOK));
      }
      return true;
    case VK_ESCAPE:
      Command(ws, dialog, static_cast<uint32_t>(IDCANCEL), GetDlgItem(ws, dialog, IDCANCEL));
      return true;
    default:
      return false;
  }
}

}  // namespace scryva::ui
