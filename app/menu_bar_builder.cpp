#include "app/menu_bar_builder.h"

#include <string>

#include "app/app_host_window.h"
#include "platform/ui/shell/menu.h"
#include "platform/ui/shell/menu_bar.h"
#include "viewer/session/menu_node.h"

namespace scryva::app {
namespace {

bool HasText(const MenuNode* node) {
  return node != nullptr && node->text != nullptr && node->text[0] != 0;
}

void OverrideBack(ui::WindowSystem& system, ui::Hwnd bar, intptr_t flags) {
  system.SendMessage(bar, ui::SHCMBM_OVERRIDEKEY, ui::VK_TBACK, flags);
  system.SendMessage(bar, ui::SHCMBM_OVERRIDEKEY, ui::VK_TBACK, 0);
}

}  // namespace

uint32_t ChooseSoftKeyBar(const MenuNode* root, bool no_soft_keys) {
  if (no_soft_keys) return 102;
  const MenuNode* left = root;
  const MenuNode* right = root != nullptr ? root->next_sibling : nullptr;
  const bool left_popup = left != nullptr && left->first_child != nullptr;
  const bool right_popup = right != nullptr && right->first_child != nullptr;
  if (HasText(left)) {
    if (HasText(right)) {
      if (left_popup) return right_popup ? 109 : 108;
      return right_popup ? 107 : 106;
    }
    return left_popup ? 104 : 103;
  }
  // A popup on the right key alone is not offered: it is a plain key.
  return HasText(right) ? 105 : 102;
}

bool FillMenuBar(ShellState& state, ui::Hwnd bar, const MenuNode* root, AppHostWindow* window) {
  ui::WindowSystem& system = state.system;
  bool ok = true;
  const MenuNode* keys[2] = {root, root != nullptr ? root->next_sibling : nullptr};
  for (int index = 0; index < 2; ++index) {
    const MenuNode* node = keys[index];
    if (node == nullptr || (!HasText(node) && node->command == 0)) continue;
    std::u16string text = node->text != nullptr ? node->text : u"";
    ui::TbButtonInfo info;
    info.dwMask = ui::TBIF_BYINDEX | ui::TBIF_COMMAND | ui::TBIF_TEXT;
    info.idCommand = static_cast<int32_t>(node->command);
    info.pszText = text.data();
    ok = system.SendMessage(bar, ui::TB_SETBUTTONINFO, static_cast<uintptr_t>(index),
                            reinterpret_cast<intptr_t>(&info)) != 0 &&
         ok;
  }
  if (window != nullptr) window->ClearPopups();
  for (int index = 0; index < 2; ++index) {
    const MenuNode* node = keys[index];
    if (node == nullptr || node->first_child == nullptr) continue;
    ui::TbButtonInfo info;
    info.dwMask = ui::TBIF_BYINDEX | ui::TBIF_LPARAM;
    if (system.SendMessage(bar, ui::TB_GETBUTTONINFO, static_cast<uintptr_t>(index),
                           reinterpret_cast<intptr_t>(&info)) < 0 ||
        info.lParam == 0) {
      ok = false;
      continue;
    }
    const ui::Hmenu popup{static_cast<uint64_t>(info.lParam)};
    if (window != nullptr) window->AddPopup(popup, node->command);
    ok = FillPopupMenu(state, bar, node->first_child, popup, window) && ok;
  }
  return ok;
}

bool FillPopupMenu(ShellState& state, ui::Hwnd bar, const MenuNode* first, ui::Hmenu popup,
                   AppHostWindow* window) {
  ui::Shell& shell = state.shell;
  while (ui::DeleteMenu(shell, popup, 0, ui::MF_BYPOSITION)) {
  }
  bool ok = true;
  for (const MenuNode* node = first; node != nullptr; node = node->next_sibling) {
    std::u16string label = node->text != nullptr ? node->text : u"";
    if (state.platform == kPlatformSmartphone && HasText(node) && node->key != 0) {
      label.push_back(u'\t');
      label.push_back(node->key);
    }
    if (node->first_child != nullptr) {
      const ui::Hmenu submenu = ui::CreatePopupMenu(shell);
      if (!submenu) {
        ok = false;
        continue;
      }
      if (window != nullptr) window->AddPopup(submenu, node->command);
      ok = FillPopupMenu(state, bar, node->first_child, submenu, window) && ok;
      if (!ui::AppendMenu(shell, popup, ui::MF_POPUP, static_cast<uintptr_t>(submenu.value),
                          label)) {
        ui::DestroyMenu(shell, submenu);
        ok = false;
      }
      continue;
    }
    uint32_t flags = HasText(node) ? ui::MF_STRING : ui::MF_SEPARATOR;
    if (node->grayed) flags |= ui::MF_GRAYED;
    if (node->checked) flags |= ui::MF_CHECKED;
    ok = ui::AppendMenu(shell, popup, flags, node->command, label) && ok;
  }
  return ok;
}

void ReplaceMainMenuBar(ShellState& state, const MenuNode* root) {
  AppHostWindow* main = MainWindowObject(state);
  if (main == nullptr || !main->Handle()) return;
  ui::WindowSystem& system = state.system;
  const ui::Hwnd old_bar = ui::SHFindMenuBar(state.shell, main->Handle());
  if (state.back_key == BackKeyOverride::kArmed) {
    state.back_key = BackKeyOverride::kNone;
    OverrideBack(system, old_bar, 3);
  }
  bool replaced_full_screen_bar = false;
  if (old_bar && old_bar == state.full_screen_bar) {
    state.full_screen_bar = {};
    replaced_full_screen_bar = true;
  }
  if (old_bar) system.DestroyWindow(old_bar);
  ui::ShMenuBarInfo info;
  info.hwndParent = main->Handle();
  info.nToolBarId = ChooseSoftKeyBar(root, false);
  info.hInstRes = &state.resources;
  if (!ui::SHCreateMenuBar(state.shell, info)) return;
  if (state.back_key == BackKeyOverride::kRequested) {
    state.back_key = BackKeyOverride::kArmed;
    OverrideBack(system, info.hwndMB, 0x30003);
  }
  ui::Rect bar_rect;
  state.menu_bar_height = system.GetWindowRect(info.hwndMB, bar_rect) ? bar_rect.Height() : 0;
  FillMenuBar(state, info.hwndMB, root, main);
  if (replaced_full_screen_bar && state.full_screen_window != nullptr)
    state.full_screen_window->MenuBarReplaced(info.hwndMB);
}

}  // namespace scryva::app
