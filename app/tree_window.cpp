#include "app/tree_window.h"

#include "app/app_resources.h"
#include "app/help.h"
#include "app/viewer_entries.h"
#include "document/outline_tree_item.h"
#include "platform/ui/controls/tree_view.h"

namespace scryva::app {
namespace {

// Images of the outline items: a loaded entry and one still being read, small on screens up
// to 320 pixels wide.
inline constexpr uint32_t kSmallLoadedImage = 604;
inline constexpr uint32_t kLargeLoadedImage = 605;
inline constexpr uint32_t kSmallPendingImage = 606;
inline constexpr uint32_t kLargePendingImage = 607;

}  // namespace

TreeWindow::~TreeWindow() {
  if (hwnd_ && state_.system.IsWindow(hwnd_))
    state_.system.SendMessage(hwnd_, ui::TVM_SETIMAGELIST, 0, 0);
  ui::ImageList_Destroy(images_);
}

bool TreeWindow::Attach() {
  ui::WindowSystem& system = state_.system;
  const bool small = system.GetSystemMetrics(ui::SM_CXSCREEN) <= 320;
  images_ = small ? ui::ImageList_Create(13, 16, ui::ILC_COLOR24, 0, 2)
                  : ui::ImageList_Create(26, 32, ui::ILC_COLOR24, 0, 2);
  if (images_ != nullptr) {
    for (const uint32_t id : {small ? kSmallLoadedImage : kLargeLoadedImage,
                              small ? kSmallPendingImage : kLargePendingImage}) {
      AddResourceImages(system.Graphics(), state_.resources, id, images_);
    }
    system.SendMessage(hwnd_, ui::TVM_SETIMAGELIST, 0, reinterpret_cast<intptr_t>(images_));
  }
  replaced_ = system.SetWindowProc(hwnd_, TreeWindowProc);
  return true;
}

void TreeWindow::Focus() {
  if (hwnd_ && state_.system.GetFocus() != hwnd_) state_.system.SetFocus(hwnd_);
}

void TreeWindow::Clear() {
  if (hwnd_) state_.system.SendMessage(hwnd_, ui::TVM_DELETEITEM, 0, ui::TVI_ROOT);
}

void TreeWindow::InsertItem(OutlineTreeItem* item, OutlineTreeItem* parent, OutlineTreeItem*,
                            bool expanded) {
  if (item == nullptr || !hwnd_) return;
  ui::TvInsertStruct insert;
  insert.hParent = parent != nullptr ? parent->GetTreeHandle() : ui::TVI_ROOT;
  insert.hInsertAfter = ui::TVI_LAST;
  ui::TvItem& it = insert.item;
  it.mask = ui::TVIF_TEXT | ui::TVIF_IMAGE | ui::TVIF_PARAM | ui::TVIF_STATE |
            ui::TVIF_SELECTEDIMAGE;
  it.state = expanded ? ui::TVIS_EXPANDED : 0;
  it.stateMask = ui::TVIS_EXPANDED;
  it.pszText = const_cast<char16_t*>(item->GetTitle());
  it.iImage = it.iSelectedImage = item->IsLoaded() ? 0 : 1;
  it.lParam = reinterpret_cast<intptr_t>(item);
  item->SetTreeHandle(state_.system.SendMessage(hwnd_, ui::TVM_INSERTITEM, 0,
                                                reinterpret_cast<intptr_t>(&insert)));
}

void TreeWindow::UpdateItem(OutlineTreeItem* item, OutlineTreeItem*, bool expanded) {
  if (item == nullptr || !hwnd_) return;
  ui::TvItem it;
  it.mask = ui::TVIF_TEXT | ui::TVIF_IMAGE | ui::TVIF_STATE | ui::TVIF_SELECTEDIMAGE;
  it.hItem = item->GetTreeHandle();
  it.state = expanded ? ui::TVIS_EXPANDED : 0;
  it.stateMask = ui::TVIS_EXPANDED;
  it.pszText = const_cast<char16_t*>(item->GetTitle());
  it.iImage = it.iSelectedImage = item->IsLoaded() ? 0 : 1;
  state_.system.SendMessage(hwnd_, ui::TVM_SETITEM, 0, reinterpret_cast<intptr_t>(&it));
}

OutlineTreeItem* TreeWindow::SelectedItem() {
  if (!hwnd_) return nullptr;
  const intptr_t selected =
      state_.system.SendMessage(hwnd_, ui::TVM_GETNEXTITEM, ui::TVGN_CARET, 0);
  if (selected == 0) return nullptr;
  ui::TvItem it;
  it.mask = ui::TVIF_PARAM;
  it.hItem = selected;
  if (!state_.system.SendMessage(hwnd_, ui::TVM_GETITEM, 0, reinterpret_cast<intptr_t>(&it)))
    return nullptr;
  return reinterpret_cast<OutlineTreeItem*>(it.lParam);
}

bool TreeWindow::KeyDown(uint32_t key) {
  ui::WindowSystem& system = state_.system;
  if (key == ui::VK_RETURN) {
    system.SendMessage(system.GetParent(hwnd_), ui::WM_COMMAND, kSelectCommand, 0);
    return true;
  }
  if (key != ui::VK_LEFT && key != ui::VK_RIGHT) return false;
  const intptr_t selected = system.SendMessage(hwnd_, ui::TVM_GETNEXTITEM, ui::TVGN_CARET, 0);
  if (selected == 0) return false;
  ui::TvItem it;
  it.mask = ui::TVIF_STATE | ui::TVIF_CHILDREN;
  it.hItem = selected;
  it.stateMask = ui::TVIS_EXPANDED;
  if (!system.SendMessage(hwnd_, ui::TVM_GETITEM, 0, reinterpret_cast<intptr_t>(&it)))
    return false;
  const bool expanded = (it.state & ui::TVIS_EXPANDED) != 0;
  if (key == ui::VK_LEFT && expanded) {
    system.SendMessage(hwnd_, ui::TVM_EXPAND, ui::TVE_COLLAPSE, selected);
    return true;
  }
  if (key == ui::VK_RIGHT && !expanded && it.cChildren != 0) {
    system.SendMessage(hwnd_, ui::TVM_EXPAND, ui::TVE_EXPAND, selected);
    return true;
  }
  return false;
}

intptr_t TreeWindowProc(ui::WindowSystem& system, ui::Hwnd window, const ui::Msg& msg) {
  auto* tree = dynamic_cast<TreeWindow*>(HostWindowOf(system, window));
  if (tree == nullptr) return 0;
  ShellState& state = tree->State();
  switch (msg.id) {
    case ui::WM_HELP:
      // Shown here and not passed on: the main window would show it a second time.
      ShowHelp(state);
      return 0;
    case ui::WM_KEYDOWN:
      if (tree->KeyDown(static_cast<uint32_t>(msg.wParam))) return 0;
      break;
    case kTreeNotifyMessage: {
      const auto* header = reinterpret_cast<const ui::NmHdr*>(msg.lParam);
      if (header != nullptr && header->code == ui::TVN_SELCHANGED) {
        if (state.context != nullptr) state.viewer.BookmarkSelected(*state.context);
        return 0;
      }
      break;
    }
    default:
      break;
  }
  return system.CallWindowProc(tree->ReplacedProc(), window, msg);
}

}  // namespace scryva::app
