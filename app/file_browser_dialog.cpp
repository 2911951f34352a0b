#include "app/file_browser_dialog.h"

#include <vector>

#include "app/dialog_templates.h"
#include "app/shell_settings.h"
#include "app/text_dialogs.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/registry.h"
#include "viewer/session/menu_node.h"
#include "viewer/open/open_command.h"

namespace scryva::app {
namespace {

inline constexpr int32_t kTree = 1000;

bool TextIs(const MenuNode* node, const std::u16string& text) {
  return node != nullptr && node->text != nullptr && !text.empty() && text == node->text;
}

}  // namespace

std::u16string ReadInitialBrowserPath(ui::Registry& registry) {
  ui::Hkey key;
  if (registry.OpenKey(ui::HKEY_CURRENT_USER, kAppKeyPath, ui::KEY_READ, key) != ui::ERROR_SUCCESS) {
    return {};
  }
  std::u16string path;
  std::vector<uint8_t> bytes(64);
  for (int attempt = 0; attempt < 8; ++attempt) {
    uint32_t type = 0;
    auto size = static_cast<uint32_t>(bytes.size());
    const uint32_t result =
        registry.QueryValue(key, kInitialFileBrowserPathValue, &type, bytes.data(), &size);
    if (result == ui::ERROR_MORE_DATA) {
      bytes.resize(size);
      continue;
    }
    if (result == ui::ERROR_SUCCESS && type == ui::REG_SZ) {
      for (uint32_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0) break;
        path += unit;
      }
    }
    break;
  }
  registry.CloseKey(key);
  return path;
}

bool WriteInitialBrowserPath(ui::Registry& registry, std::u16string_view path) {
  ui::Hkey key;
  if (registry.CreateKey(ui::HKEY_CURRENT_USER, kAppKeyPath, ui::KEY_WRITE, key) !=
      ui::ERROR_SUCCESS)
    return false;
  std::vector<uint8_t> bytes;
  for (const char16_t unit : path) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  const uint32_t result = registry.SetValue(key, kInitialFileBrowserPathValue, ui::REG_SZ,
                                            bytes.data(), static_cast<uint32_t>(bytes.size()));
  registry.CloseKey(key);
  return result == ui::ERROR_SUCCESS;
}

bool AppFileBrowserDialog::SetString(int32_t key, const char16_t* text) {
  const std::u16string value = text != nullptr ? text : u"";
  switch (key) {
    case 1301:
      root_label_ = value;
      return true;
    case 1302:
      open_text_ = value;
      return true;
    case 1303:
      close_text_ = value;
      return true;
    default:
      return false;
  }
}

bool AppFileBrowserDialog::Cancel() {
  if (!Window() || !state_.system.IsWindow(Window())) return false;
  End(ui::IDCANCEL);
  return true;
}

void AppFileBrowserDialog::SetSoftKeyMenu(const MenuNode* root) {
  KeepSoftKeys(root);
  if (TextIs(root, open_text_) || TextIs(root, close_text_)) {
    key_index_ = 0;
  } else if (root != nullptr &&
             (TextIs(root->next_sibling, open_text_) || TextIs(root->next_sibling, close_text_))) {
    key_index_ = 1;
  }
}

uint32_t AppFileBrowserDialog::TemplateId() { return kFileBrowserTemplate; }

void AppFileBrowserDialog::OnInitDialog() {
  DefaultInitDialog();
  const ui::Hwnd tree = Item(kTree);
  if (!tree) {
    End(-1);
    return;
  }
  tree_.SetKeyTexts(open_text_, close_text_, key_index_);
  tree_.SetUp(Window(), tree, root_label_, state_.browser_root,
              ReadInitialBrowserPath(state_.registry));
  ApplyMinimumFont(tree, 0, kMinimumFontLanguages);
  PlaceTree();
}

void AppFileBrowserDialog::PlaceTree() {
  ui::WindowSystem& system = state_.system;
  ui::Rect client;
  const ui::Hwnd tree = Item(kTree);
  if (!tree || !system.GetClientRect(Window(), client)) return;
  // The tree's border lies just outside the client area.
  const int32_t bx = system.GetSystemMetrics(ui::SM_CXBORDER);
  const int32_t by = system.GetSystemMetrics(ui::SM_CYBORDER);
  system.MoveWindow(tree, {client.left - bx, client.top - by, client.right + bx, client.bottom + by},
                    true);
  // The selection was brought into view for the tree's earlier size; it stays in view.
  const intptr_t selected = system.SendMessage(tree, ui::TVM_GETNEXTITEM, ui::TVGN_CARET);
  if (selected != 0) system.SendMessage(tree, ui::TVM_ENSUREVISIBLE, 0, selected);
}

void AppFileBrowserDialog::OnSize(uint32_t, int32_t, int32_t) { PlaceTree(); }

void AppFileBrowserDialog::OnDestroy() { selected_ = tree_.SelectedPath(); }

void AppFileBrowserDialog::OnNotify(uintptr_t wParam, intptr_t lParam) {
  const auto* header = reinterpret_cast<const ui::NmHdr*>(lParam);
  if (header == nullptr || header->idFrom != static_cast<uintptr_t>(kTree)) return;
  if (header->code == ui::TVN_SELCHANGED || header->code == ui::NM_CLICK) {
    state_.system.SendMessage(header->hwndFrom, kTreeNotifyMessage, wParam, lParam);
  }
}

bool AppFileBrowserDialog::OnCommand(uintptr_t wParam, intptr_t) {
  // While the splash still covers the screen, nothing the user did was meant for the tree.
  if (state_.splash_pending) return true;
  if (ui::HighWord(wParam) != 0) return false;
  switch (ui::LowWord(wParam)) {
    case kExitCommand:
      End(kDialogOtherChoice);
      return true;
    case kAcceptCommand:
      End(kAcceptCommand);
      return true;
    case kDismissCommand:
      End(kDismissCommand);
      return true;
    case kOpenCommand:
      state_.system.SendMessage(tree_.Tree(), kActivateMessage, 1);
      return true;
    default:
      return false;
  }
}

}  // namespace scryva::app
