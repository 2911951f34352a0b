#pragma once
// Menus: popup menus with items, separators, grayed and checked items and submenus, and the
// menu loop that shows them. A call on none or on a destroyed menu fails and touches nothing.

#include <cstdint>
#include <string_view>

#include "platform/ui/shell/shell.h"

namespace scryva::ui {

Hmenu CreateMenu(Shell& shell);
Hmenu CreatePopupMenu(Shell& shell);
// Destroys the menu and the submenus of its popup items.
bool DestroyMenu(Shell& shell, Hmenu menu);
bool IsMenu(Shell& shell, Hmenu menu);
// MF_POPUP: `id_or_popup` is the submenu's handle value, which the menu then owns;
// MF_SEPARATOR: a line; otherwise a command with MF_GRAYED and MF_CHECKED as given. A TAB in
// the label shows the rest right-aligned (the item's accelerator).
bool AppendMenu(Shell& shell, Hmenu menu, uint32_t flags, uintptr_t id_or_popup,
                std::u16string_view label);
// The item at a position (MF_BYPOSITION) or the first with a command; a popup's submenu is
// destroyed with it.
bool DeleteMenu(Shell& shell, Hmenu menu, uint32_t item, uint32_t flags);
// The previous MF_GRAYED / MF_CHECKED state, kMenuItemFailed for no such item.
uint32_t EnableMenuItem(Shell& shell, Hmenu menu, uint32_t item, uint32_t flags);
uint32_t CheckMenuItem(Shell& shell, Hmenu menu, uint32_t item, uint32_t flags);
int GetMenuItemCount(Shell& shell, Hmenu menu);  // -1 for a bad menu
Hmenu GetSubMenu(Shell& shell, Hmenu menu, int position);
// A copy of the item; false when there is none.
bool GetMenuItem(Shell& shell, Hmenu menu, int position, MenuItem& out);

// Shows `menu` above the screen rectangle `anchor` (the key it opens from) and runs the menu
// loop: the owner gets WM_ENTERMENULOOP, WM_INITMENUPOPUP before each popup or submenu shows,
// WM_EXITMENULOOP, then WM_COMMAND with the chosen command (unless TPM_RETURNCMD). Returns
// the command chosen, 0 for none. Messages that are not the menu's are dispatched as usual.
// With kTrackMenuByKey the first selectable item starts highlighted: a reader on the keys
// must be able to choose at once (Right, Return), as a menu opened by the pen need not.
inline constexpr uint32_t kTrackMenuByKey = 0x10000;
uint32_t TrackMenu(Shell& shell, Hmenu menu, uint32_t flags, Rect anchor, Hwnd owner);
// At a point: the menu's bottom-left corner (TPM_BOTTOMALIGN) or top-left corner.
uint32_t TrackPopupMenu(Shell& shell, Hmenu menu, uint32_t flags, int32_t x, int32_t y,
                        Hwnd owner);
// Closes every open menu; the loop ends with no command.
void EndMenu(Shell& shell);
// The class of the popup windows, registered by the shell.
void RegisterMenuClasses(WindowSystem& ws);

}  // namespace scryva::ui
