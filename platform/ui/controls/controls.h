#pragma once
// The standard controls: static, button (push, check box, owner-drawn), edit and trackbar.
// Each is a window class whose procedure can be replaced (subclassing): keys and pen reach
// the control only through its procedure, and the control tells its parent what happened
// with WM_COMMAND, WM_NOTIFY, WM_DRAWITEM and WM_HSCROLL.

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/window_system.h"

namespace scryva::ui {

// Registers the control classes with the system; registering twice is harmless.
bool InitCommonControls(WindowSystem& system);

// The controls' procedures, for a subclass to call when it passes a message on.
intptr_t StaticProc(WindowSystem& system, Hwnd hwnd, const Msg& msg);
intptr_t ButtonProc(WindowSystem& system, Hwnd hwnd, const Msg& msg);
intptr_t EditProc(WindowSystem& system, Hwnd hwnd, const Msg& msg);
intptr_t TrackbarProc(WindowSystem& system, Hwnd hwnd, const Msg& msg);

}  // namespace scryva::ui
