#pragma once
// The dialog manager: dialogs made from templates in dialog units, run modal (the owner is
// disabled while a nested loop runs) or modeless, with keyboard navigation among tab stops,
// Enter and Esc, and the handheld's dialog set-up (full-screen sizing, an empty bar, the Done
// button, the input panel down).

#include <cstdint>

#include "platform/ui/shell/shell.h"

namespace scryva::ui {

// A dialog procedure: true (non-zero) when it handled the message. For WM_INITDIALOG, true
// asks the manager to focus the first tab stop.
using DlgProc = intptr_t (*)(WindowSystem& system, Hwnd dialog, const Msg& msg);

// Runs a modal dialog and returns the code given to EndDialog; -1 when the dialog could not be
// made (missing template, unknown control class). A quit ends the run (the quit is posted
// again for the loops outside) with 0.
intptr_t DialogBoxIndirectParam(Shell& shell, const DialogTemplate& dialog, Hwnd owner,
                                DlgProc proc, intptr_t param);
intptr_t DialogBoxParam(Shell& shell, uint32_t template_id, Hwnd owner, DlgProc proc,
                        intptr_t param);
// A modeless dialog, shown when its template has WS_VISIBLE; none on failure.
Hwnd CreateDialogIndirectParam(Shell& shell, const DialogTemplate& dialog, Hwnd owner,
                               DlgProc proc, intptr_t param);
Hwnd CreateDialogParam(Shell& shell, uint32_t template_id, Hwnd owner, DlgProc proc,
                       intptr_t param);
// Ends the dialog after the message being handled; a modeless one is hidden.
bool EndDialog(Shell& shell, Hwnd dialog, intptr_t result);
bool IsDialogWindow(Shell& shell, Hwnd hwnd);
// Dialog units to pixels with the dialog's base units.
bool MapDialogRect(Shell& shell, Hwnd dialog, Rect& rect);
// The dialog's base units (horizontal, vertical): from its font unless the shell injects them.
Size DialogBaseUnits(Shell& shell, Hwnd dialog);
// Keyboard navigation for a dialog: true when the message was the dialog's (the caller then
// neither translates nor dispatches it).
bool IsDialogMessage(Shell& shell, Hwnd dialog, const QueuedMessage& message);
Hwnd GetDlgItem(WindowSystem& ws, Hwnd dialog, int id);
// The next (or previous) visible, enabled tab stop after `from`, wrapping; none without any.
Hwnd GetNextDlgTabItem(WindowSystem& ws, Hwnd dialog, Hwnd from, bool previous);

struct ShInitDlgInfo {
  uint32_t dwMask = SHIDIM_FLAGS;
  Hwnd hDlg;
  uint32_t dwFlags = 0;
};
bool SHInitDialog(Shell& shell, const ShInitDlgInfo& info);

void RegisterDialogClass(WindowSystem& ws);

}  // namespace scryva::ui
