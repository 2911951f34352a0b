#pragma once
// Numbers of the shell's messages, flags and results: menus, the soft-key bar, full screen,
// the input panel, dialogs and message boxes. They are the handheld's, because the program's
// procedures are written against them.

#include <cstdint>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/messages.h"

namespace scryva::ui {

// Dialog results and the commands of the standard buttons.
inline constexpr intptr_t IDOK = 1;
inline constexpr intptr_t IDCANCEL = 2;
inline constexpr intptr_t IDYES = 6;
inline constexpr intptr_t IDNO = 7;

// Menu item flags.
inline constexpr uint32_t MF_STRING = 0x0000;
inline constexpr uint32_t MF_ENABLED = 0x0000;
inline constexpr uint32_t MF_UNCHECKED = 0x0000;
inline constexpr uint32_t MF_BYCOMMAND = 0x0000;
inline constexpr uint32_t MF_GRAYED = 0x0001;
inline constexpr uint32_t MF_DISABLED = 0x0002;
inline constexpr uint32_t MF_CHECKED = 0x0008;
inline constexpr uint32_t MF_POPUP = 0x0010;
inline constexpr uint32_t MF_BYPOSITION = 0x0400;
inline constexpr uint32_t MF_SEPARATOR = 0x0800;
inline constexpr uint32_t kMenuItemFailed = 0xFFFFFFFF;

// TrackPopupMenu flags.
inline constexpr uint32_t TPM_LEFTALIGN = 0x0000;
inline constexpr uint32_t TPM_BOTTOMALIGN = 0x0020;
inline constexpr uint32_t TPM_RETURNCMD = 0x0100;

// The soft-key bar: tool-bar messages, button states and styles.
inline constexpr uint32_t TB_GETBUTTON = WM_USER + 23;
inline constexpr uint32_t TB_BUTTONCOUNT = WM_USER + 24;
inline constexpr uint32_t TB_GETBUTTONINFO = WM_USER + 65;
inline constexpr uint32_t TB_SETBUTTONINFO = WM_USER + 66;
inline constexpr uint32_t SHCMBM_GETSUBMENU = WM_USER + 401;
inline constexpr uint32_t SHCMBM_GETMENU = WM_USER + 402;
inline constexpr uint32_t SHCMBM_OVERRIDEKEY = WM_USER + 403;
inline constexpr uint32_t TBIF_IMAGE = 0x00000001;
inline constexpr uint32_t TBIF_TEXT = 0x00000002;
inline constexpr uint32_t TBIF_STATE = 0x00000004;
inline constexpr uint32_t TBIF_STYLE = 0x00000008;
inline constexpr uint32_t TBIF_LPARAM = 0x00000010;
inline constexpr uint32_t TBIF_COMMAND = 0x00000020;
inline constexpr uint32_t TBIF_SIZE = 0x00000040;
inline constexpr uint32_t TBIF_BYINDEX = 0x80000000;
inline constexpr uint8_t TBSTATE_ENABLED = 0x04;
inline constexpr uint8_t TBSTATE_HIDDEN = 0x08;
inline constexpr uint8_t TBSTYLE_BUTTON = 0x00;
inline constexpr uint8_t TBSTYLE_DROPDOWN = 0x08;
inline constexpr uint8_t TBSTYLE_AUTOSIZE = 0x10;
inline constexpr int32_t I_IMAGENONE = -2;
// SHCMBM_OVERRIDEKEY: lParam's low word says which bits to change, the high word their values.
inline constexpr uint32_t SHMBOF_NODEFAULT = 0x00000001;
inline constexpr uint32_t SHMBOF_NOTIFY = 0x00000002;
// SHCreateMenuBar flags.
inline constexpr uint32_t SHCMBF_EMPTYBAR = 0x0001;
inline constexpr uint32_t SHCMBF_HIDDEN = 0x0002;
inline constexpr uint32_t SHCMBF_HIDESIPBUTTON = 0x0004;
// WM_HOTKEY modifiers: the key was let go.
inline constexpr uint32_t MOD_KEYUP = 0x1000;

// SHFullScreen.
inline constexpr uint32_t SHFS_SHOWTASKBAR = 0x0001;
inline constexpr uint32_t SHFS_HIDETASKBAR = 0x0002;
inline constexpr uint32_t SHFS_SHOWSIPBUTTON = 0x0004;
inline constexpr uint32_t SHFS_HIDESIPBUTTON = 0x0008;

// The input panel.
inline constexpr uint32_t SPI_GETWORKAREA = 48;
inline constexpr uint32_t SPI_GETSIPINFO = 226;
inline constexpr uint32_t SIPF_OFF = 0x00000000;
inline constexpr uint32_t SIPF_ON = 0x00000001;
inline constexpr uint32_t SIPF_DOCKED = 0x00000002;

// SHInitDialog.
inline constexpr uint32_t SHIDIM_FLAGS = 0x0001;
inline constexpr uint32_t SHIDIF_DONEBUTTON = 0x0001;
inline constexpr uint32_t SHIDIF_SIZEDLG = 0x0002;
inline constexpr uint32_t SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
inline constexpr uint32_t SHIDIF_SIPDOWN = 0x0008;
inline constexpr uint32_t SHIDIF_FULLSCREENNOMENUBAR = 0x0010;
inline constexpr uint32_t SHIDIF_EMPTYMENU = 0x0020;

// Dialog styles.
inline constexpr uint32_t DS_CENTER = 0x0800;

// Message boxes.
inline constexpr uint32_t MB_OK = 0x00000000;
inline constexpr uint32_t MB_YESNO = 0x00000004;
inline constexpr uint32_t MB_TYPEMASK = 0x0000000F;
inline constexpr uint32_t MB_ICONHAND = 0x00000010;
inline constexpr uint32_t MB_ICONQUESTION = 0x00000020;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x00000030;
inline constexpr uint32_t MB_ICONASTERISK = 0x00000040;
inline constexpr uint32_t MB_ICONMASK = 0x000000F0;

}  // namespace scryva::ui
