#pragma once
// The soft-key bar: one per top-level window, across the bottom of the screen, with two keys
// from a bar resource (each a plain command or a drop-down menu) and, on a Pocket PC, the
// input panel's button between them. F1 and F2 press the keys; a bar can take F1, F2 and
// Back over (SHCMBM_OVERRIDEKEY) so that they reach its window as WM_HOTKEY.

#include <cstdint>

#include "platform/ui/shell/shell.h"

namespace scryva::ui {

class ResourceTable;

// The shell's own bar messages: a soft key or Back reached the bar (wParam the key, lParam 1
// when pressed); the panel button shows (wParam 1) or hides (0).
inline constexpr uint32_t kBarKeyMessage = WM_USER + 0x7F0;
inline constexpr uint32_t kBarPanelButtonMessage = WM_USER + 0x7F1;

struct ShMenuBarInfo {
  uint32_t cbSize = sizeof(ShMenuBarInfo);
  Hwnd hwndParent;
  uint32_t dwFlags = 0;  // SHCMBF_*
  uint32_t nToolBarId = 0;
  const ResourceTable* hInstRes = nullptr;  // none: the shell's own table
  uint32_t nBmpId = 0;
  uint32_t cBmpImages = 0;
  Hwnd hwndMB;  // out
};

struct TbButtonInfo {
  uint32_t cbSize = sizeof(TbButtonInfo);
  uint32_t dwMask = 0;
  int32_t idCommand = 0;
  int32_t iImage = 0;
  uint8_t fsState = 0;
  uint8_t fsStyle = 0;
  uint16_t cx = 0;
  intptr_t lParam = 0;  // a drop-down's popup menu (Hmenu value)
  char16_t* pszText = nullptr;
  int32_t cchText = 0;
};

struct TbButton {
  int32_t iBitmap = 0;
  int32_t idCommand = 0;
  uint8_t fsState = 0;
  uint8_t fsStyle = 0;
  uintptr_t dwData = 0;
  intptr_t iString = 0;
};

// Makes the bar of `info.hwndParent` (replacing one it had) from the bar resource; false for
// a bad size or parent, an unknown resource, or a failure the test asked for.
bool SHCreateMenuBar(Shell& shell, ShMenuBarInfo& info);
// Makes a bar from a resource held by the caller (the message box's).
Hwnd CreateMenuBarFrom(Shell& shell, Hwnd parent, const MenuBarResource& bar, uint32_t flags,
                       const ResourceTable& resources);
Hwnd SHFindMenuBar(Shell& shell, Hwnd parent);
// What the bar does with a soft key or Back pressed (down) or let go.
void MenuBarKey(Shell& shell, Hwnd bar, uint32_t key, bool down);
// The override flags of a key on a bar (SHMBOF_*).
uint32_t MenuBarOverride(Shell& shell, Hwnd bar, uint32_t key);
// A Back hot key given on to the focused window as Backspace.
bool SHSendBackToFocusWindow(Shell& shell, uint32_t msg, uintptr_t wParam, intptr_t lParam);
void RegisterMenuBarClass(WindowSystem& ws);

}  // namespace scryva::ui
