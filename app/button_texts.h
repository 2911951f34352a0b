#pragma once
// The platform's own button texts (the message box's OK, Yes and No, a dialog's Done button)
// in the 26 languages of the viewer's strings, for the window system's shell.

#include "platform/ui/shell/shell.h"

namespace scryva::app {

void SetShellButtonTexts(ui::Shell& shell);

}  // namespace scryva::app
