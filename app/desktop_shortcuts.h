#pragma once
// The desktop's shortcuts, taken by the program's main loop only (a running dialog or menu
// sees its keys as they are): each is one of the viewer's existing menu commands.

#include <cstdint>
#include <optional>

#include "platform/ui/window_system.h"

namespace scryva::app {

// The command that `message` stands for: Ctrl+O open, Ctrl+F find, F3 find next, Ctrl+G go to
// page, Ctrl+Q exit, Ctrl+wheel zoom in (away from the user) or out. None for the rest.
std::optional<uint32_t> DesktopShortcutCommand(const ui::WindowSystem& system,
                                               const ui::QueuedMessage& message);

}  // namespace scryva::app
