#pragma once
// The help file, shown by the desktop's viewer of documents.

#include "app/shell_state.h"

namespace scryva::app {

inline constexpr char kHelpViewer[] = "xdg-open";

// Starts the help viewer on the program's help file; false when it could not start.
bool ShowHelp(ShellState& state);

}  // namespace scryva::app
