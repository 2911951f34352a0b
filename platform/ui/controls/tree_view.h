#pragma once
// The tree view's messages, structures and numbers. Item handles travel as intptr_t values
// that carry a generation, so a handle of a deleted item is refused.

#include <cstdint>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/window_system.h"

namespace scryva::ui {

inline constexpr char16_t kTreeViewClass[] = u"SysTreeView32";

// Styles.
inline constexpr uint32_t TVS_HASBUTTONS = 0x0001;
inline constexpr uint32_t TVS_HASLINES = 0x0002;
inline constexpr uint32_t TVS_LINESATROOT = 0x0004;
inline constexpr uint32_t TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr uint32_t TVS_SHOWSELALWAYS = 0x0020;
// Without it the tree has a vertical scroll bar of its own, shown while its rows do not fit.
inline constexpr uint32_t TVS_NOSCROLL = 0x2000;

// Messages.
inline constexpr uint32_t TV_FIRST = 0x1100;
inline constexpr uint32_t TVM_DELETEITEM = TV_FIRST + 1;
inline constexpr uint32_t TVM_EXPAND = TV_FIRST + 2;
inline constexpr uint32_t TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr uint32_t TVM_SETIMAGELIST = TV_FIRST + 9;
inline constexpr uint32_t TVM_GETNEXTITEM = TV_FIRST + 10;
inline constexpr uint32_t TVM_SELECTITEM = TV_FIRST + 11;
inline constexpr uint32_t TVM_HITTEST = TV_FIRST + 17;
inline constexpr uint32_t TVM_ENSUREVISIBLE = TV_FIRST + 20;
inline constexpr uint32_t TVM_SORTCHILDRENCB = TV_FIRST + 21;
inline constexpr uint32_t TVM_INSERTITEM = TV_FIRST + 50;
inline constexpr uint32_t TVM_GETITEM = TV_FIRST + 62;
inline constexpr uint32_t TVM_SETITEM = TV_FIRST + 63;

// Special item handles.
inline constexpr intptr_t TVI_ROOT = -0x10000;
inline constexpr intptr_t TVI_FIRST = -0x0FFFF;
inline constexpr intptr_t TVI_LAST = -0x0FFFE;
inline constexpr intptr_t TVI_SORT = -0x0FFFD;

// Item fields and states.
inline constexpr uint32_t TVIF_TEXT = 0x0001;
inline constexpr uint32_t TVIF_IMAGE = 0x0002;
inline constexpr uint32_t TVIF_PARAM = 0x0004;
inline constexpr uint32_t TVIF_STATE = 0x0008;
inline constexpr uint32_t TVIF_HANDLE = 0x0010;
inline constexpr uint32_t TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr uint32_t TVIF_CHILDREN = 0x0040;
inline constexpr uint32_t TVIS_SELECTED = 0x0002;
inline constexpr uint32_t TVIS_EXPANDED = 0x0020;

// TVM_EXPAND actions, TVM_GETNEXTITEM relations, hit-test results, selection causes.
inline constexpr uintptr_t TVE_COLLAPSE = 1;
inline constexpr uintptr_t TVE_EXPAND = 2;
inline constexpr uintptr_t TVE_TOGGLE = 3;
inline constexpr uintptr_t TVGN_ROOT = 0;
inline constexpr uintptr_t TVGN_NEXT = 1;
inline constexpr uintptr_t TVGN_PREVIOUS = 2;
inline constexpr uintptr_t TVGN_PARENT = 3;
inline constexpr uintptr_t TVGN_CHILD = 4;
inline constexpr uintptr_t TVGN_FIRSTVISIBLE = 5;
inline constexpr uintptr_t TVGN_NEXTVISIBLE = 6;
inline constexpr uintptr_t TVGN_PREVIOUSVISIBLE = 7;
inline constexpr uintptr_t TVGN_CARET = 9;
inline constexpr uint32_t TVHT_NOWHERE = 0x0001;
inline constexpr uint32_t TVHT_ONITEMICON = 0x0002;
inline constexpr uint32_t TVHT_ONITEMLABEL = 0x0004;
inline constexpr uint32_t TVHT_ONITEMINDENT = 0x0008;
inline constexpr uint32_t TVHT_ONITEMBUTTON = 0x0010;
inline constexpr uint32_t TVHT_ONITEMRIGHT = 0x0020;
inline constexpr uint32_t TVC_UNKNOWN = 0;
inline constexpr uint32_t TVC_BYMOUSE = 1;
inline constexpr uint32_t TVC_BYKEYBOARD = 2;

// Notification codes (WM_NOTIFY).
inline constexpr int32_t NM_CLICK = -2;
inline constexpr int32_t NM_DBLCLK = -3;
inline constexpr int32_t NM_RETURN = -4;
inline constexpr int32_t TVN_SELCHANGED = -451;
inline constexpr int32_t TVN_ITEMEXPANDED = -456;

struct NmHdr {
  Hwnd hwndFrom;
  uintptr_t idFrom = 0;
  int32_t code = 0;
};

struct TvItem {
  uint32_t mask = 0;
  intptr_t hItem = 0;
  uint32_t state = 0;
  uint32_t stateMask = 0;
  char16_t* pszText = nullptr;  // TVM_SETITEM and TVM_INSERTITEM read it, TVM_GETITEM fills it
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  intptr_t lParam = 0;
};

struct TvInsertStruct {
  intptr_t hParent = TVI_ROOT;
  intptr_t hInsertAfter = TVI_LAST;
  TvItem item;
};

struct NmTreeView {
  NmHdr hdr;
  uint32_t action = 0;
  TvItem itemOld;
  TvItem itemNew;
  Point ptDrag;
};

struct TvHitTestInfo {
  Point pt;
  uint32_t flags = 0;
  intptr_t hItem = 0;
};

// The comparison answers below 0, 0 or above 0 for the two items' data; an answer that
// contradicts itself only yields some order.
using TreeCompare = int (*)(intptr_t first, intptr_t second, intptr_t sort_param);
struct TvSortCb {
  intptr_t hParent = 0;
  TreeCompare lpfnCompare = nullptr;
  intptr_t lParam = 0;
};

intptr_t TreeViewProc(WindowSystem& system, Hwnd hwnd, const Msg& msg);

}  // namespace scryva::ui
