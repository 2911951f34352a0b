#pragma once
// The viewer's menu trees as soft-key bars and popup menus: which of the eight bars fits a
// tree, the keys' commands and texts, and the popups filled from the nodes' children.

#include <cstdint>

#include "app/shell_state.h"
#include "platform/ui/shell/shell.h"

namespace scryva {
struct MenuNode;
}

namespace scryva::app {

class AppHostWindow;

// The bar resource for a tree whose root is the left key and its next sibling the right key:
// 102 without soft keys; 103 to 109 by which keys have text and which of those have popups.
uint32_t ChooseSoftKeyBar(const MenuNode* root, bool no_soft_keys);

// Sets the keys' commands and texts and fills their popups, recording each popup with its
// node in the window's list when a window is given. True when every call succeeded.
bool FillMenuBar(ShellState& state, ui::Hwnd bar, const MenuNode* root, AppHostWindow* window);

// Replaces the popup's items by the nodes of the sibling chain from `first`: separators for
// nodes without text, submenus for nodes with children, and on a Smartphone the keypad key
// after a TAB. True when every append succeeded.
bool FillPopupMenu(ShellState& state, ui::Hwnd bar, const MenuNode* first, ui::Hmenu popup,
                   AppHostWindow* window);

// Makes the main window's bar anew from the tree, keeps the Back key's hand-over and full
// screen in step, and records the bar's height.
void ReplaceMainMenuBar(ShellState& state, const MenuNode* root);

}  // namespace scryva::app
