#pragma once
// The file browser: the device's folders and PDF files in a tree that starts at the folder
// of the InitialFileBrowserPath setting; choosing a file ends it with the file's path.

#include <memory>
#include <string>

#include "app/dialog_base.h"
#include "app/file_browser_tree.h"
#include "viewer/host/file_browser_dialog.h"

namespace scryva::app {

// The setting below the device root; empty when it is missing or not a text.
std::u16string ReadInitialBrowserPath(ui::Registry& registry);
// Sets the setting (a first run on the desktop starts the browser in the user's home).
bool WriteInitialBrowserPath(ui::Registry& registry, std::u16string_view path);

class AppFileBrowserDialog final : public ShellDialog<FileBrowserDialog> {
 public:
  explicit AppFileBrowserDialog(ShellState& state) : ShellDialog(state), tree_(state) {}

  bool SetString(int32_t key, const char16_t* text) override;
  // Ends only a dialog that is up.
  bool Cancel() override;
  void SetSoftKeyMenu(const MenuNode* root) override;
  const char16_t* SelectedPath() override { return selected_.c_str(); }

  uint32_t TemplateId() override;
  void OnInitDialog() override;
  void OnDestroy() override;
  void OnSize(uint32_t type, int32_t width, int32_t height) override;
  void OnNotify(uintptr_t wParam, intptr_t lParam) override;
  bool OnCommand(uintptr_t wParam, intptr_t lParam) override;

  FileBrowserTree& Tree() { return tree_; }

 private:
  void PlaceTree();

  std::u16string root_label_;
  std::u16string open_text_;
  std::u16string close_text_;
  int key_index_ = 0;
  std::u16string selected_;
  FileBrowserTree tree_;
};

}  // namespace scryva::app
