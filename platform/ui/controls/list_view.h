#pragma once
// The list view in report mode: headed columns, items with sub-items, one selection made on
// pen-down; the parent hears LVN_ITEMCHANGED, NM_CLICK (the pen up over the row it went down
// on) and NM_RETURN through WM_NOTIFY.

#include <cstdint>

#include "platform/ui/controls/tree_view.h"
#include "platform/ui/window_system.h"

namespace scryva::ui {

inline constexpr char16_t kListViewClass[] = u"SysListView32";

inline constexpr uint32_t LVS_REPORT = 0x0001;
inline constexpr uint32_t LVS_SINGLESEL = 0x0004;
inline constexpr uint32_t LVS_SHOWSELALWAYS = 0x0008;
inline constexpr uint32_t LVS_NOSORTHEADER = 0x8000;

inline constexpr uint32_t LVM_FIRST = 0x1000;
inline constexpr uint32_t LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr uint32_t LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr uint32_t LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr uint32_t LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr uint32_t LVM_ENSUREVISIBLE = LVM_FIRST + 19;
inline constexpr uint32_t LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr uint32_t LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
inline constexpr uint32_t LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr uint32_t LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr uint32_t LVM_GETSELECTIONMARK = LVM_FIRST + 66;
inline constexpr uint32_t LVM_SETSELECTIONMARK = LVM_FIRST + 67;
inline constexpr uint32_t LVM_INSERTITEM = LVM_FIRST + 77;
inline constexpr uint32_t LVM_GETSTRINGWIDTH = LVM_FIRST + 87;
inline constexpr uint32_t LVM_INSERTCOLUMN = LVM_FIRST + 97;
inline constexpr uint32_t LVM_GETITEMTEXT = LVM_FIRST + 115;
inline constexpr uint32_t LVM_SETITEMTEXT = LVM_FIRST + 116;

inline constexpr uint32_t LVIF_TEXT = 0x0001;
inline constexpr uint32_t LVIF_PARAM = 0x0004;
inline constexpr uint32_t LVIF_STATE = 0x0008;
inline constexpr uint32_t LVIS_FOCUSED = 0x0001;
inline constexpr uint32_t LVIS_SELECTED = 0x0002;
inline constexpr uint32_t LVNI_ALL = 0x0000;
inline constexpr uint32_t LVNI_FOCUSED = 0x0001;
inline constexpr uint32_t LVNI_SELECTED = 0x0002;
inline constexpr uint32_t LVCF_FMT = 0x0001;
inline constexpr uint32_t LVCF_WIDTH = 0x0002;
inline constexpr uint32_t LVCF_TEXT = 0x0004;
inline constexpr uint32_t LVCF_SUBITEM = 0x0008;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int32_t LVN_ITEMCHANGED = -101;

struct LvItem {
  uint32_t mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  uint32_t state = 0;
  uint32_t stateMask = 0;
  char16_t* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  intptr_t lParam = 0;
};

struct LvColumn {
  uint32_t mask = 0;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  char16_t* pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
};

// LVN_ITEMCHANGED, NM_CLICK and NM_RETURN all carry this (iItem -1 when there is none).
struct NmListView {
  NmHdr hdr;
  int iItem = -1;
  int iSubItem = 0;
  uint32_t uNewState = 0;
  uint32_t uOldState = 0;
  uint32_t uChanged = 0;
  Point ptAction;
  intptr_t lParam = 0;
};

intptr_t ListViewProc(WindowSystem& system, Hwnd hwnd, const Msg& msg);

}  // namespace scryva::ui
