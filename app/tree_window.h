#pragma once
// The bookmark tree: a tree-view control whose procedure the shell replaces, with the helper
// through which the viewer fills it with its outline items.

#include "app/app_host_window.h"
#include "platform/ui/controls/image_list.h"
#include "viewer/host/tree_view_helper.h"

namespace scryva::app {

inline constexpr uint32_t kTreeWindowStyle = 0x50300037;
// Tree notifications that a parent passes on to its tree control.
inline constexpr uint32_t kTreeNotifyMessage = 0xBC4E;
// The commands the tree's keys send to its parent.
inline constexpr uint32_t kSelectCommand = 130;

class TreeWindow final : public AppHostWindow, public TreeViewHelper {
 public:
  explicit TreeWindow(ShellState& state) : AppHostWindow(state) {}
  ~TreeWindow() override;

  TreeViewHelper* TreeHelper() override { return this; }
  void Focus() override;

  void Clear() override;
  void InsertItem(OutlineTreeItem* item, OutlineTreeItem* parent, OutlineTreeItem* previous,
                  bool expanded) override;
  void UpdateItem(OutlineTreeItem* item, OutlineTreeItem* unused, bool expanded) override;
  OutlineTreeItem* SelectedItem() override;

  ui::WindowProc ReplacedProc() const { return replaced_; }
  // The key's own handling by the shell: true when it took the key.
  bool KeyDown(uint32_t key);

 protected:
  bool Attach() override;

 private:
  ui::ImageList* images_ = nullptr;
  ui::WindowProc replaced_ = nullptr;
};

intptr_t TreeWindowProc(ui::WindowSystem& system, ui::Hwnd window, const ui::Msg& msg);

}  // namespace scryva::app
