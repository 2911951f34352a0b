#pragma once
// The help file, shown by the desktop's viewer of documents: OSNVxxxx.htm in the program's
// help folder, where xxxx is the user-interface language in four lower-case hexadecimal
// digits; English (0409) when the language has none.

#include <string>

#include "app/shell_state.h"

namespace scryva::app {

inline constexpr char kHelpViewer[] = "xdg-open";

// The help file of the language in the folder, English when that file does not exist.
std::u16string HelpFilePath(const std::u16string& folder, int language);

// Starts the help viewer on the help file of the user's language; false when it could not
// start.
bool ShowHelp(ShellState& state);

}  // namespace scryva::app
