#pragma once
// The desktop's shortcuts, taken by the program's main loop only (a running dialog or menu
// sees its keys as they are): each is one of the viewer's existing menu commands.

#include <cstdint>
#include <optional>

#include "platform/ui/window_system.h"

namespace scryva::app {

// The command that `message` stands for: Ctrl+O open, Ctrl+F find, F3 find next, Ctrl+G go to
// page, Ctrl+Q exit, F11 full screen (the menu's own item, so that the key and the item turn
// one state). None for the rest, and for a key's auto-repeat of F11.
std::optional<uint32_t> DesktopShortcutCommand(const ui::WindowSystem& system,
                                               const ui::QueuedMessage& message);

// The Control wheel's zoom: a step a notch, as the plain wheel scrolls a line a notch, zoom in
// (away from the user, positive) or out (negative). A high-resolution wheel sends parts of a
// notch: they add up in `carry` until they make one, so that a notch's worth of them zooms
// once; turning back drops what was kept. None when `message` is not the Control wheel.
std::optional<int32_t> WheelZoomSteps(const ui::QueuedMessage& message, int32_t& carry);

}  // namespace scryva::app
