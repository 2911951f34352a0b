#pragma once
// Message, notification, style and code numbers of the controls. They are the handheld's,
// because the shell's procedures and subclasses are written against them.

#include <cstdint>

#include "platform/ui/handles.h"
#include "platform/ui/messages.h"

namespace scryva::ui {

// Asked of a control for each key to learn which keys it handles itself.
inline constexpr uint32_t WM_GETDLGCODE = 0x0087;
inline constexpr intptr_t DLGC_WANTARROWS = 0x0001;
inline constexpr intptr_t DLGC_WANTTAB = 0x0002;
inline constexpr intptr_t DLGC_WANTALLKEYS = 0x0004;
inline constexpr intptr_t DLGC_HASSETSEL = 0x0008;
inline constexpr intptr_t DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr intptr_t DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr intptr_t DLGC_WANTCHARS = 0x0080;
inline constexpr intptr_t DLGC_STATIC = 0x0100;
inline constexpr intptr_t DLGC_BUTTON = 0x2000;

// Class names.
inline constexpr char16_t kStaticClass[] = u"STATIC";
inline constexpr char16_t kButtonClass[] = u"BUTTON";
inline constexpr char16_t kEditClass[] = u"EDIT";
inline constexpr char16_t kTrackbarClass[] = u"msctls_trackbar32";

// Statics.
inline constexpr uint32_t SS_LEFT = 0x0000;
inline constexpr uint32_t SS_CENTER = 0x0001;
inline constexpr uint32_t SS_RIGHT = 0x0002;
inline constexpr uint32_t SS_NOTIFY = 0x0100;
inline constexpr uint32_t STN_CLICKED = 0;

// Buttons.
inline constexpr uint32_t BS_PUSHBUTTON = 0x0000;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x0001;
inline constexpr uint32_t BS_CHECKBOX = 0x0002;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x0003;
inline constexpr uint32_t BS_OWNERDRAW = 0x000B;
inline constexpr uint32_t BS_TYPEMASK = 0x000F;
inline constexpr uint32_t BN_CLICKED = 0;
inline constexpr uint32_t BM_GETCHECK = 0x00F0;
inline constexpr uint32_t BM_SETCHECK = 0x00F1;
inline constexpr uint32_t BM_GETSTATE = 0x00F2;
inline constexpr uint32_t BM_SETSTATE = 0x00F3;
inline constexpr uint32_t BM_CLICK = 0x00F5;
inline constexpr uintptr_t BST_UNCHECKED = 0;
inline constexpr uintptr_t BST_CHECKED = 1;
inline constexpr intptr_t BST_PUSHED = 0x0004;
inline constexpr intptr_t BST_FOCUS = 0x0008;

// Owner drawing.
inline constexpr uint32_t ODT_BUTTON = 4;
inline constexpr uint32_t ODA_DRAWENTIRE = 0x0001;
inline constexpr uint32_t ODA_SELECT = 0x0002;
inline constexpr uint32_t ODA_FOCUS = 0x0004;
inline constexpr uint32_t ODS_SELECTED = 0x0001;
inline constexpr uint32_t ODS_DISABLED = 0x0004;
inline constexpr uint32_t ODS_FOCUS = 0x0010;

struct DrawItemStruct {
  uint32_t CtlType = 0;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;
  uint32_t itemAction = 0;
  uint32_t itemState = 0;
  Hwnd hwndItem;
  Hdc hDC;
  Rect rcItem;
  uintptr_t itemData = 0;
};

// Edits.
inline constexpr uint32_t ES_LEFT = 0x0000;
inline constexpr uint32_t ES_CENTER = 0x0001;
inline constexpr uint32_t ES_RIGHT = 0x0002;
inline constexpr uint32_t ES_MULTILINE = 0x0004;
inline constexpr uint32_t ES_PASSWORD = 0x0020;
inline constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr uint32_t ES_READONLY = 0x0800;
inline constexpr uint32_t ES_WANTRETURN = 0x1000;
inline constexpr uint32_t ES_NUMBER = 0x2000;
inline constexpr uint32_t EM_GETSEL = 0x00B0;
inline constexpr uint32_t EM_SETSEL = 0x00B1;
// lParam: the Rect that receives where the text goes (the client area less the margins).
inline constexpr uint32_t EM_GETRECT = 0x00B2;
inline constexpr uint32_t EM_SCROLLCARET = 0x00B7;
inline constexpr uint32_t EM_GETLINECOUNT = 0x00BA;
inline constexpr uint32_t EM_REPLACESEL = 0x00C2;
inline constexpr uint32_t EM_LIMITTEXT = 0x00C5;
inline constexpr uint32_t EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr uint32_t EM_SETREADONLY = 0x00CF;
inline constexpr uint32_t EN_SETFOCUS = 0x0100;
inline constexpr uint32_t EN_KILLFOCUS = 0x0200;
inline constexpr uint32_t EN_CHANGE = 0x0300;
inline constexpr uint32_t EN_MAXTEXT = 0x0501;

// Trackbars.
inline constexpr uint32_t TBS_HORZ = 0x0000;
inline constexpr uint32_t TBS_AUTOTICKS = 0x0001;
inline constexpr uint32_t TBS_VERT = 0x0002;
inline constexpr uint32_t TBS_NOTICKS = 0x0010;
inline constexpr uint32_t TBM_GETPOS = WM_USER;
inline constexpr uint32_t TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr uint32_t TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr uint32_t TBM_SETPOS = WM_USER + 5;
inline constexpr uint32_t TBM_SETRANGE = WM_USER + 6;
inline constexpr uint32_t TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr uint32_t TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr uint32_t TBM_SETTICFREQ = WM_USER + 20;
inline constexpr uint32_t TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr uint32_t TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr uint32_t TBM_SETLINESIZE = WM_USER + 23;
inline constexpr uint32_t TBM_GETLINESIZE = WM_USER + 24;
inline constexpr uint32_t TBM_SETBUDDY = WM_USER + 32;
inline constexpr uint32_t TBM_GETBUDDY = WM_USER + 33;
// WM_HSCROLL and WM_VSCROLL codes of a trackbar.
inline constexpr uint32_t TB_LINEUP = 0;
inline constexpr uint32_t TB_LINEDOWN = 1;
inline constexpr uint32_t TB_PAGEUP = 2;
inline constexpr uint32_t TB_PAGEDOWN = 3;
inline constexpr uint32_t TB_THUMBPOSITION = 4;
inline constexpr uint32_t TB_THUMBTRACK = 5;
inline constexpr uint32_t TB_TOP = 6;
inline constexpr uint32_t TB_BOTTOM = 7;
inline constexpr uint32_t TB_ENDTRACK = 8;

// The window handle that travels in lParam of WM_COMMAND and WM_HSCROLL.
inline intptr_t HwndParam(Hwnd hwnd) { return static_cast<intptr_t>(hwnd.value); }
inline Hwnd HwndFromParam(intptr_t lParam) { return Hwnd{static_cast<uint64_t>(lParam)}; }

}  // namespace scryva::ui

namespace scryva::ui {

// Keys the controls read besides those of every window.
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
inline constexpr uint32_t VK_DELETE = 0x2E;

}  // namespace scryva::ui
