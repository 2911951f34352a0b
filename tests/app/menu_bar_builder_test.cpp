// The viewer's menu trees as soft-key bars and popups.
#include <gtest/gtest.h>

#include "app/app_host_window.h"
#include "app/menu_bar_builder.h"
#include "platform/ui/shell/menu.h"
#include "platform/ui/shell/menu_bar.h"
#include "tests/app/app_device.h"
#include "viewer/session/menu_node.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;

TEST(ChooseSoftKeyBar, PicksOneOfTheEightBarsByTextAndPopups) {
  MenuNode item{300, u"Item"};
  const struct {
    const char16_t* left;
    bool left_popup;
    const char16_t* right;
    bool right_popup;
    uint32_t bar;
  } cases[] = {
      {u"L", false, u"R", false, 106}, {u"L", true, u"R", false, 108},
      {u"L", false, u"R", true, 107},  {u"L", true, u"R", true, 109},
      {u"L", false, u"", false, 103},  {u"L", true, nullptr, false, 104},
      {u"", false, u"R", false, 105},
      // A popup on the right key alone is not offered: a plain key.
      {u"", false, u"R", true, 105},   {u"", true, u"", true, 102},
  };
  for (const auto& c : cases) {
    MenuNode right{201, c.right != nullptr ? c.right : u"", nullptr, nullptr};
    right.first_child = c.right_popup ? &item : nullptr;
    MenuNode left{200, c.left, c.left_popup ? &item : nullptr, c.right != nullptr ? &right : nullptr};
    EXPECT_EQ(ChooseSoftKeyBar(&left, false), c.bar);
    EXPECT_EQ(ChooseSoftKeyBar(&left, true), 102u);
  }
  EXPECT_EQ(ChooseSoftKeyBar(nullptr, false), 102u);
}

// Items of a popup as text lines: "Zoom In\t1", "-" for a separator, "[x]" checked, "(g)" grayed,
// "> Sub" for a submenu.
std::vector<std::string> Lines(ui::Shell& shell, ui::Hmenu menu) {
  std::vector<std::string> out;
  for (int i = 0; i < ui::GetMenuItemCount(shell, menu); ++i) {
    ui::MenuItem item;
    ui::GetMenuItem(shell, menu, i, item);
    std::string line;
    if (item.flags & ui::MF_SEPARATOR) {
      line = "-";
    } else {
      for (const char16_t c : item.text) line.push_back(c == u'\t' ? '|' : static_cast<char>(c));
      if (item.flags & ui::MF_POPUP) line = "> " + line;
      if (item.flags & ui::MF_CHECKED) line += " [x]";
      if (item.flags & ui::MF_GRAYED) line += " (g)";
    }
    out.push_back(line);
  }
  return out;
}

TEST(FillPopupMenu, SeparatorsSubmenusAndKeypadKeysOnlyOnASmartphone) {
  for (const Device kind : {Device::kPocketPC, Device::kSmartphone}) {
    ui::HeadlessWorld world;
    AppDevice device(world, kind, 1, 16, false);
    std::vector<std::string> lines, sub_lines;
    uint32_t recorded_sub = 0;
    device.Step([&](ShellState& state) {
      MenuNode sub_item{77, u"Deep"};
      MenuNode last{9, u"Last", nullptr, nullptr, 0, true, true};
      MenuNode sub{8, u"Sub", &sub_item, &last};
      MenuNode separator{5, u"", nullptr, &sub, u'5'};  // an identifier, yet no text
      MenuNode first{4, u"Zoom In", nullptr, &separator, u'1'};
      AppHostWindow* main = MainWindowObject(state);
      const ui::Hmenu popup = ui::CreatePopupMenu(state.shell);
      ui::AppendMenu(state.shell, popup, 0, 1, u"old");
      EXPECT_TRUE(FillPopupMenu(state, {}, &first, popup, main));
      lines = Lines(state.shell, popup);
      const ui::Hmenu submenu = ui::GetSubMenu(state.shell, popup, 2);
      sub_lines = Lines(state.shell, submenu);
      recorded_sub = main->FindPopup(submenu);
      ui::DestroyMenu(state.shell, popup);
    });
    device.Run();
    const std::string zoom = kind == Device::kSmartphone ? "Zoom In|1" : "Zoom In";
    EXPECT_EQ(lines, (std::vector<std::string>{zoom, "-", "> Sub", "Last [x] (g)"}));
    EXPECT_EQ(sub_lines, (std::vector<std::string>{"Deep"}));
    EXPECT_EQ(recorded_sub, 8u);
  }
}

TEST(FillMenuBar, TheMainTreeGivesTheKeysTheirCommandsTextsAndPopups) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  device.Step([&](ShellState& state) {
    AppHostWindow* main = MainWindowObject(state);
    const ui::Hwnd bar = ui::SHFindMenuBar(state.shell, main->Handle());
    for (uintptr_t index = 0; index < 2; ++index) {
      char16_t text[40] = {};
      ui::TbButtonInfo info;
      info.dwMask = ui::TBIF_BYINDEX | ui::TBIF_COMMAND | ui::TBIF_TEXT | ui::TBIF_LPARAM;
      info.pszText = text;
      info.cchText = 40;
      ASSERT_GE(state.system.SendMessage(bar, ui::TB_GETBUTTONINFO, index,
                                         reinterpret_cast<intptr_t>(&info)), 0);
      const MenuNode* key = index == 0 ? state.context->Session().menu_root
                                       : state.context->Session().menu_root->next_sibling;
      EXPECT_EQ(static_cast<uint32_t>(info.idCommand), key->command);
      EXPECT_EQ(std::u16string(text), std::u16string(key->text));
      EXPECT_EQ(main->FindPopup(ui::Hmenu{static_cast<uint64_t>(info.lParam)}), key->command);
    }
    // A failed bar leaves the program without one, and the Back key's state as it was.
    state.back_key = BackKeyOverride::kRequested;
    state.shell.FailMenuBars(1);
    ReplaceMainMenuBar(state, state.context->Session().menu_root);
    EXPECT_FALSE(ui::SHFindMenuBar(state.shell, main->Handle()));
    EXPECT_EQ(state.back_key, BackKeyOverride::kRequested);
    state.back_key = BackKeyOverride::kNone;
    ReplaceMainMenuBar(state, state.context->Session().menu_root);
    EXPECT_TRUE(ui::SHFindMenuBar(state.shell, main->Handle()));
  });
  device.Run();
}

TEST(FillMenuBar, AReplacedBarStaysOutOfViewInFullScreen) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  device.Step([&](ShellState& state) {
    AppHostWindow* main = MainWindowObject(state);
    main->SetFullScreen(true);
    ReplaceMainMenuBar(state, state.context->Session().pane_menu);
    const ui::Hwnd bar = ui::SHFindMenuBar(state.shell, main->Handle());
    EXPECT_EQ(state.full_screen_bar, bar);
    ui::Rect r;
    state.system.GetWindowRect(bar, r);
    EXPECT_EQ(r.top, 320);
    EXPECT_EQ(ui::MenuBarOverride(state.shell, bar, ui::VK_TSOFT1),
              ui::SHMBOF_NODEFAULT | ui::SHMBOF_NOTIFY);
    main->SetFullScreen(false);
  });
  device.Run();
}

}  // namespace
}  // namespace scryva::app
