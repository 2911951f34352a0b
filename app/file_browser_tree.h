#pragma once
// The file browser's tree: a root item for the device's root folder, folders and PDF files
// below it, read only when a folder is opened (a closed folder holds at most one child, which
// gives it its expand button). Folders come first, then names without regard to ASCII case.
// The tree control's procedure is replaced, so that Enter, the arrows and taps open, close and
// choose, and the open/close soft key follows the selection.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/shell_state.h"
#include "app/tree_window.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/file_search.h"
#include "platform/ui/handles.h"
#include "platform/ui/window_system.h"

namespace scryva::app {

// The tree's private messages.
inline constexpr uint32_t kActivateMessage = 1025;  // wParam 1: the selection; 0: the pen
inline constexpr uint32_t kRefreshKeyMessage = 1026;
inline constexpr uint32_t kPrepareEnterMessage = 1027;

// Images of the tree's strip.
inline constexpr int kOpenFolderImage = 0;
inline constexpr int kClosedFolderImage = 1;
inline constexpr int kDocumentImage = 2;

// A name the filter admits: an empty filter admits all; otherwise the text after the last '.'
// equals one of the comma-separated extensions, without regard to ASCII case.
bool ExtensionAdmitted(std::u16string_view filter, std::u16string_view name);
// The browser's order: folders first, then by name without regard to ASCII case.
bool BrowserOrderBefore(const ui::FoundFile& a, const ui::FoundFile& b);

class FileBrowserTree {
 public:
  explicit FileBrowserTree(ShellState& state) : state_(state) {}
  ~FileBrowserTree();
  FileBrowserTree(const FileBrowserTree&) = delete;
  FileBrowserTree& operator=(const FileBrowserTree&) = delete;

  // Takes the tree control over and fills it: the root (labelled `root_label`, for the folder
  // `root_path`) read one level, then `initial_path` (below the root, split at '/') walked
  // and its deepest folder found selected.
  void SetUp(ui::Hwnd dialog, ui::Hwnd tree, std::u16string_view root_label,
             std::u16string_view root_path, std::u16string_view initial_path);
  void SetKeyTexts(std::u16string_view open_text, std::u16string_view close_text, int key_index);
  const std::u16string& SelectedPath() const { return selected_path_; }
  ui::Hwnd Tree() const { return tree_; }

  // For tests: the number of items whose records the tree keeps.
  size_t RecordCount() const { return records_.size(); }

 private:
  struct Record {
    std::u16string path;
    bool folder = false;
    uint64_t device = 0;
  };

  static intptr_t TreeProc(ui::WindowSystem& system, ui::Hwnd tree, const ui::Msg& msg);
  intptr_t Handle(const ui::Msg& msg);

  void MakeImageList();
  intptr_t InsertItem(intptr_t parent, std::u16string_view text, int image, Record* record,
                      uint32_t state);
  // Reads the item's folder anew: `depth` 1 reads its entries and probes each subfolder for
  // one; 0 stops after the first entry shown.
  void Fill(intptr_t item, int depth);
  void RemoveChildren(intptr_t item);
  void ForgetRecords(intptr_t item);
  void Activate(intptr_t item);
  // Step 3 of an activation: open the item, read when it is a folder.
  void Expand(intptr_t item, intptr_t selected);
  void PrepareEnter();
  void RefreshKeyText();
  void ShowKeyText(bool close);

  Record* RecordOf(intptr_t item) const;
  intptr_t Selected() const;
  intptr_t FirstChild(intptr_t item) const;
  intptr_t NextSibling(intptr_t item) const;
  bool IsExpanded(intptr_t item) const;
  int SelectedImage(intptr_t item) const;
  void SetImages(intptr_t item, int image, int selected_image);

  ShellState& state_;
  ui::Hwnd dialog_;
  ui::Hwnd tree_;
  ui::WindowProc replaced_ = nullptr;
  ui::ImageList* images_ = nullptr;
  std::unordered_map<intptr_t, std::unique_ptr<Record>> records_;
  std::u16string filter_ = u"pdf";
  std::u16string selected_path_;
  std::u16string open_text_;
  std::u16string close_text_;
  int key_index_ = 0;
  bool enter_state_ = false;
};

}  // namespace scryva::app
