#include "platform/ui/controls/controls.h"

#include "platform/ui/controls/list_view.h"
#include "platform/ui/controls/tree_view.h"

namespace scryva::ui {

bool InitCommonControls(WindowSystem& system) {
  struct Entry {
    const char16_t* name;
    WindowProc proc;
    uint32_t style;
  };
  for (const Entry& e :
       {Entry{kStaticClass, StaticProc, 0}, Entry{kButtonClass, ButtonProc, CS_DBLCLKS},
        Entry{kEditClass, EditProc, CS_DBLCLKS}, Entry{kTrackbarClass, TrackbarProc, 0},
        Entry{kTreeViewClass, TreeViewProc, CS_DBLCLKS},
        Entry{kListViewClass, ListViewProc, CS_DBLCLKS}}) {
    WindowClass cls;
    cls.name = e.name;
    cls.proc = e.proc;
    cls.style = e.style;
    cls.takes_text = e.proc == EditProc;
    if (!system.RegisterClass(cls) && system.LastError() != ERROR_CLASS_ALREADY_EXISTS)
      return false;
  }
  return true;
}

}  // namespace scryva::ui
