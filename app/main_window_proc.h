#pragma once
// The procedure of the viewer's windows (the main window and the viewer's child windows):
// messages become calls of the viewer's application entries, full screen follows activation
// and input, menus are refreshed as they open, and a second start's command line is taken.

#include <cstdint>

#include "platform/ui/window_system.h"

namespace scryva::app {

// The commands the procedure itself knows.
inline constexpr uint32_t kExitCommand = 102;
inline constexpr uint32_t kBookmarksCommand = 129;
inline constexpr uint32_t kCancelCommand = 131;
// How long the Back key's hand-back waits before the pane is cancelled.
inline constexpr uint32_t kBackKeyDelayMs = 500;

intptr_t MainWindowProc(ui::WindowSystem& system, ui::Hwnd window, const ui::Msg& msg);

}  // namespace scryva::app
