#pragma once
// The title strip at the top of the screen (the active window's title and, for dialogs that
// ask for it, the Done button that sends IDOK), full screen, and the work area.

#include <cstdint>

#include "platform/ui/shell/shell.h"

namespace scryva::ui {

// SHFS_HIDETASKBAR / SHFS_SHOWTASKBAR hide or show the title strip, SHFS_HIDESIPBUTTON /
// SHFS_SHOWSIPBUTTON the panel button of the window's bar. The work area does not change.
bool SHFullScreen(Shell& shell, Hwnd window, uint32_t flags);
// SPI_GETWORKAREA into a Rect.
bool SystemParametersInfo(Shell& shell, uint32_t action, uint32_t param, void* data);
Hwnd CreateTitleStrip(Shell& shell);
void RegisterTitleStripClass(WindowSystem& ws);

}  // namespace scryva::ui
