// Dialogs: made from templates, run modal or modeless, ended after the current message.
#include "platform/ui/shell/dialog.h"

#include <memory>

#include "platform/ui/controls/control_support.h"
#include "platform/ui/shell/input_panel.h"
#include "platform/ui/shell/menu_bar.h"

namespace scryva::ui {
namespace {

constexpr char16_t kDialogClass[] = u"ShellDialog";

struct DialogState final : ControlState {
  DlgProc proc = nullptr;
  intptr_t result = 0;
  bool ended = false;
  bool modal = false;
  Hgdi font;  // owned; the controls use it
  Size base_units;
  Hwnd saved_focus;
};

DialogState* DialogStateOf(WindowSystem& ws, Hwnd dialog) {
  return dynamic_cast<DialogState*>(ws.GetControlState(dialog));
}

// A dialog that is gone counts as ended.
bool Ended(WindowSystem& ws, Hwnd dialog) {
  const DialogState* state = DialogStateOf(ws, dialog);
  return !state || state->ended;
}

// MulDiv: rounds half away from zero.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return -1;
  const int64_t product = int64_t{value} * numerator;
  const int64_t half = (denominator < 0 ? -int64_t{denominator} : int64_t{denominator}) / 2;
  const int64_t rounded = ((product < 0) != (denominator < 0)) ? (product - half) / denominator
                                                               : (product + half) / denominator;
  return Rect::Saturate(rounded);
}

Size MeasureBaseUnits(Shell& shell, Hgdi font) {
  if (shell.Options().dialog_base_units) return *shell.Options().dialog_base_units;
  WindowSystem& ws = shell.System();
  Gdi& gdi = ws.Graphics();
  const Hdc dc = ws.GetDC({});
  const Hgdi old = gdi.SelectObject(dc, font);
  Size extent;
  TextMetrics tm;
  const bool measured =
      gdi.GetTextExtentPoint(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", extent) &&
      gdi.GetTextMetrics(dc, tm) && extent.cx > 0 && tm.height > 0;
  if (old) gdi.SelectObject(dc, old);
  ws.ReleaseDC({}, dc);
  // Without a text service the handheld's Tahoma 8 sizes stand in.
  if (!measured) return {shell.Scaled(6), shell.Scaled(13)};
  return {(extent.cx / 26 + 1) / 2, tm.height};
}

Rect MapUnits(Size units, int32_t x, int32_t y, int32_t cx, int32_t cy) {
  return {MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(x + cx, units.cx, 4),
          MulDiv(y + cy, units.cy, 8)};
}

bool IsDescendant(WindowSystem& ws, Hwnd ancestor, Hwnd hwnd) {
  for (Hwnd at = hwnd; at; at = ws.GetParent(at)) {
    if (at == ancestor) return true;
    if (!(ws.GetStyle(at) & WS_CHILD)) return false;
  }
  return false;
}

intptr_t DefDialogProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  if (msg.id == WM_CREATE) {
    // The manager made the state before the window; it belongs to the window from now on.
    Shell& shell = ShellOf(ws);
    if (shell.pending_dialog) ws.SetControlState(hwnd, std::move(shell.pending_dialog));
    return 0;
  }
  DialogState* state = DialogStateOf(ws, hwnd);
  if (state && state->proc) {
    const intptr_t handled = state->proc(ws, hwnd, msg);
    if (handled || msg.id == WM_INITDIALOG) return handled;
    state = DialogStateOf(ws, hwnd);
  }
  switch (msg.id) {
    case WM_ERASEBKGND: {
      Rect client;
      ws.GetClientRect(hwnd, client);
      FillColor(ws.Graphics(), Hdc{msg.wParam}, client, kWindowColor);
      return 1;
    }
    case WM_CLOSE:
      ws.SendMessage(hwnd, WM_COMMAND, MakeWParam(static_cast<uint32_t>(IDCANCEL), 0), 0);
      return 0;
    case WM_ACTIVATE:
      if (!state) break;
      if (LowWord(msg.wParam) == WA_INACTIVE) {
        const Hwnd focus = ws.GetFocus();
        if (focus && IsDescendant(ws, hwnd, focus)) state->saved_focus = focus;
      } else {
        Hwnd target = state->saved_focus;
        if (!ws.IsWindow(target) || !IsDescendant(ws, hwnd, target))
          target = GetNextDlgTabItem(ws, hwnd, {}, false);
        const Hwnd focus = ws.GetFocus();
        if (!(focus && IsDescendant(ws, hwnd, focus))) ws.SetFocus(target ? target : hwnd);
      }
      return 0;
    case WM_NCDESTROY: {
      Shell& shell = ShellOf(ws);
      shell.done_windows.erase(hwnd.value);
      shell.full_screen_sizing.erase(hwnd.value);
      if (state && state->font) {
        ws.Graphics().DeleteObject(state->font);
        state->font = {};
      }
      return 0;
    }
    default:
      break;
  }
  return ws.DefWindowProc(hwnd, msg);
}

// Makes the dialog and its controls, gives them the font and sends WM_INITDIALOG. None when a
// control cannot be made. `init_focus` tells whether WM_INITDIALOG asked for the focus.
Hwnd MakeDialog(Shell& shell, const DialogTemplate& tmpl, Hwnd owner, DlgProc proc,
                intptr_t param, bool modal) {
  WindowSystem& ws = shell.System();
  if (owner && !ws.IsWindow(owner)) return {};
  auto state = std::make_unique<DialogState>();
  state->proc = proc;
  state->modal = modal;
  const int32_t dpi = ws.GetBackend().Screen().dpi;
  const int32_t points = tmpl.point_size > 0 ? tmpl.point_size : 8;
  platform::LogFont logical{-MulDiv(points, dpi > 0 ? dpi : 96, 72), 400, false, 0x20,
                            tmpl.font_face.empty() ? std::u16string(u"Tahoma") : tmpl.font_face};
  state->font = ws.Graphics().CreateFontIndirect(logical);
  state->base_units = MeasureBaseUnits(shell, state->font);
  const Size units = state->base_units;
  const Hgdi font = state->font;
  const Rect work = shell.WorkArea();
  Rect rect = MapUnits(units, tmpl.x, tmpl.y, tmpl.cx, tmpl.cy);
  if (tmpl.style & DS_CENTER) {
    rect = RectFromSize(work.left + (work.Width() - rect.Width()) / 2,
                        work.top + (work.Height() - rect.Height()) / 2, rect.Width(), rect.Height());
  } else {
    rect = rect.Offset(work.left, work.top);
  }
  Hwnd top_owner = owner;
  while (top_owner && (ws.GetStyle(top_owner) & WS_CHILD)) top_owner = ws.GetParent(top_owner);
  shell.pending_dialog = std::move(state);
  const uint32_t style = (tmpl.style & ~(WS_CHILD | WS_VISIBLE | WS_DISABLED)) | WS_POPUP |
                         WS_CLIPCHILDREN;
  const Hwnd dialog = ws.CreateWindow(kDialogClass, &tmpl.title, style, rect, top_owner);
  if (shell.pending_dialog) {
    // The window never took its state: creation failed before WM_CREATE.
    ws.Graphics().DeleteObject(font);
    shell.pending_dialog.reset();
    return {};
  }
  if (!dialog) return {};
  ws.SendMessage(dialog, WM_SETFONT, static_cast<uintptr_t>(font.value), 0);
  for (const DialogItemTemplate& item : tmpl.items) {
    const Rect at = MapUnits(units, item.x, item.y, item.cx, item.cy);
    const Hwnd control =
        ws.CreateWindow(item.class_name, &item.text,
                        (item.style & ~WS_POPUP) | WS_CHILD | WS_VISIBLE, at, dialog, item.id);
    if (!ws.IsWindow(dialog)) return {};
    if (!control) {
      ws.DestroyWindow(dialog);
      return {};
    }
    ws.SendMessage(control, WM_SETFONT, static_cast<uintptr_t>(font.value), 0);
  }
  const Hwnd first = GetNextDlgTabItem(ws, dialog, {}, false);
  const intptr_t focus = ws.SendMessage(dialog, WM_INITDIALOG, static_cast<uintptr_t>(first.value), param);
  if (!ws.IsWindow(dialog)) return {};
  if (focus) {
    const Hwnd target = GetNextDlgTabItem(ws, dialog, {}, false);
    if (DialogState* s = DialogStateOf(ws, dialog)) s->saved_focus = target;
    if (target && !Ended(ws, dialog)) ws.SetFocus(target);
  }
  return ws.IsWindow(dialog) ? dialog : Hwnd{};
}

}  // namespace

void RegisterDialogClass(WindowSystem& ws) {
  WindowClass cls;
  cls.name = kDialogClass;
  cls.proc = DefDialogProc;
  ws.RegisterClass(cls);
}

bool IsDialogWindow(Shell& shell, Hwnd hwnd) { return DialogStateOf(shell.System(), hwnd) != nullptr; }

intptr_t DialogBoxIndirectParam(Shell& shell, const DialogTemplate& tmpl, Hwnd owner, DlgProc proc,
                                intptr_t param) {
  WindowSystem& ws = shell.System();
  const Hwnd dialog = MakeDialog(shell, tmpl, owner, proc, param, true);
  if (!dialog) return -1;
  Hwnd top_owner = ws.GetOwner(dialog);
  bool owner_was_enabled = false;
  DialogState* state = nullptr;
  if (!Ended(ws, dialog)) {
    // Shown (WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW, and activated), then the owner is
    // disabled for the loop.
    ws.ShowWindow(dialog, SW_SHOW);
    if (ws.IsWindow(top_owner) && ws.IsWindow(dialog)) {
      owner_was_enabled = !(ws.GetStyle(top_owner) & WS_DISABLED);
      ws.EnableWindow(top_owner, false);
    }
    WindowSystem::LoopName name(ws, "modal dialog");
    for (;;) {
      state = DialogStateOf(ws, dialog);
      if (!state || state->ended) break;
      QueuedMessage m;
      if (!ws.GetMessage(m)) {
        if (m.msg.id == WM_QUIT && ws.StuckLoop().empty())
          ws.PostQuitMessage(static_cast<int>(m.msg.wParam));
        if ((state = DialogStateOf(ws, dialog))) state->result = 0;
        break;
      }
      if (IsDialogMessage(shell, dialog, m)) continue;
      ws.TranslateMessage(m);
      ws.DispatchMessage(m);
    }
  }
  state = DialogStateOf(ws, dialog);
  const intptr_t result = state ? state->result : 0;
  // The owner comes back before the dialog goes, so that it takes the activation.
  if (owner_was_enabled && ws.IsWindow(top_owner)) ws.EnableWindow(top_owner, true);
  if (ws.IsWindow(dialog)) ws.DestroyWindow(dialog);
  if (ws.IsWindow(top_owner) && ws.GetActiveWindow() != top_owner) ws.SetActiveWindow(top_owner);
  return result;
}

intptr_t DialogBoxParam(Shell& shell, uint32_t template_id, Hwnd owner, DlgProc proc,
                        intptr_t param) {
  const DialogTemplate* tmpl = shell.Resources().FindDialog(template_id);
  if (!tmpl) return -1;
  return DialogBoxIndirectParam(shell, *tmpl, owner, proc, param);
}

Hwnd CreateDialogIndirectParam(Shell& shell, const DialogTemplate& tmpl, Hwnd owner, DlgProc proc,
                               intptr_t param) {
  WindowSystem& ws = shell.System();
  const Hwnd dialog = MakeDialog(shell, tmpl, owner, proc, param, false);
  if (!dialog) return {};
  if ((tmpl.style & WS_VISIBLE) && !Ended(ws, dialog)) ws.ShowWindow(dialog, SW_SHOW);
  return ws.IsWindow(dialog) ? dialog : Hwnd{};
}

Hwnd CreateDialogParam(Shell& shell, uint32_t template_id, Hwnd owner, DlgProc proc,
                       intptr_t param) {
  const DialogTemplate* tmpl = shell.Resources().FindDialog(template_id);
  return tmpl ? CreateDialogIndirectParam(shell, *tmpl, owner, proc, param) : Hwnd{};
}

bool EndDialog(Shell& shell, Hwnd dialog, intptr_t result) {
  WindowSystem& ws = shell.System();
  DialogState* state = DialogStateOf(ws, dialog);
  if (!state) return false;
  state->result = result;
  state->ended = true;
  if (!state->modal) {
    ws.ShowWindow(dialog, SW_HIDE);
  } else {
    // The loop looks at the end after each message; one that is waiting must wake up.
    ws.PostMessage(dialog, WM_NULL);
  }
  return true;
}

Size DialogBaseUnits(Shell& shell, Hwnd dialog) {
  DialogState* state = DialogStateOf(shell.System(), dialog);
  return state ? state->base_units : Size{};
}

bool MapDialogRect(Shell& shell, Hwnd dialog, Rect& rect) {
  DialogState* state = DialogStateOf(shell.System(), dialog);
  if (!state) return false;
  const Size u = state->base_units;
  rect = {MulDiv(rect.left, u.cx, 4), MulDiv(rect.top, u.cy, 8), MulDiv(rect.right, u.cx, 4),
          MulDiv(rect.bottom, u.cy, 8)};
  return true;
}

Hwnd GetDlgItem(WindowSystem& ws, Hwnd dialog, int id) {
  for (const Hwnd child : ws.Children(dialog)) {
    if (ws.GetId(child) == static_cast<uintptr_t>(id)) return child;
  }
  return {};
}

bool SHInitDialog(Shell& shell, const ShInitDlgInfo& info) {
  WindowSystem& ws = shell.System();
  if (!(info.dwMask & SHIDIM_FLAGS) || !IsDialogWindow(shell, info.hDlg)) return false;
  const Hwnd dialog = info.hDlg;
  if (info.dwFlags & SHIDIF_DONEBUTTON)
    shell.done_windows.insert(dialog.value);
  else
    shell.done_windows.erase(dialog.value);
  if (info.dwFlags & SHIDIF_EMPTYMENU) {
    static const MenuBarResource kEmpty;
    CreateMenuBarFrom(shell, dialog, kEmpty, SHCMBF_EMPTYBAR, shell.Resources());
  }
  if (info.dwFlags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIZEDLG | SHIDIF_FULLSCREENNOMENUBAR)) {
    if (info.dwFlags & SHIDIF_FULLSCREENNOMENUBAR) {
      shell.full_screen_sizing.erase(dialog.value);
      ws.MoveWindow(dialog, shell.WorkArea(), true);
    } else {
      shell.full_screen_sizing.insert(dialog.value);
      shell.ResizeFullScreenDialog(dialog);
    }
  }
  if (info.dwFlags & SHIDIF_SIPDOWN) SetInputPanel(shell, false);
  shell.TopLevelChanged();
  return ws.IsWindow(dialog);
}

}  // namespace scryva::ui
