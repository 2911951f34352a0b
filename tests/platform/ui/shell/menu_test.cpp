// Menus: items, separators, grayed and checked items, accelerators and submenus; handles that
// fail once destroyed; the menu loop's messages, keys and taps.
#include <gtest/gtest.h>

#include "tests/platform/ui/shell/shell_device.h"

namespace scryva::ui::testing {
namespace {

using Lines = std::vector<std::string>;

TEST(Menu, ItemsAreAppendedDeletedByPositionUntilFalseEnabledAndChecked) {
  ShellDevice device(Device::kPocketPC);
  Shell& shell = device.GetShell();
  const Hmenu menu = CreatePopupMenu(shell);
  const Hmenu sub = CreatePopupMenu(shell);
  EXPECT_TRUE(AppendMenu(shell, sub, MF_STRING, 130, u"Deep"));
  EXPECT_TRUE(AppendMenu(shell, menu, MF_STRING, 110, u"First"));
  EXPECT_TRUE(AppendMenu(shell, menu, MF_SEPARATOR, 111, u"ignored"));
  EXPECT_TRUE(AppendMenu(shell, menu, MF_POPUP, sub.value, u"More"));
  EXPECT_FALSE(AppendMenu(shell, sub, MF_POPUP, menu.value, u"Loop"));  // no cycles
  EXPECT_FALSE(AppendMenu(shell, menu, MF_POPUP, sub.value, u"Twice"));
  EXPECT_EQ(GetMenuItemCount(shell, menu), 3);
  MenuItem item;
  ASSERT_TRUE(GetMenuItem(shell, menu, 1, item));
  EXPECT_TRUE(item.flags & MF_SEPARATOR);
  EXPECT_TRUE(item.text.empty());
  EXPECT_EQ(GetSubMenu(shell, menu, 2), sub);
  // Previous states come back; by command or by position.
  EXPECT_EQ(EnableMenuItem(shell, menu, 110, MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(shell, menu, 0, MF_BYPOSITION | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(shell, menu, 0, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(shell, menu, 110, MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(shell, menu, 7, MF_BYPOSITION), kMenuItemFailed);
  // Deleting at position 0 until it fails empties the menu; the submenu goes with its item.
  int deleted = 0;
  while (DeleteMenu(shell, menu, 0, MF_BYPOSITION)) ++deleted;
  EXPECT_EQ(deleted, 3);
  EXPECT_FALSE(IsMenu(shell, sub));
  EXPECT_TRUE(DestroyMenu(shell, menu));
  EXPECT_FALSE(DestroyMenu(shell, menu));
  EXPECT_FALSE(AppendMenu(shell, menu, MF_STRING, 1, u"x"));
  EXPECT_EQ(GetMenuItemCount(shell, menu), -1);
  // A new menu in the freed slot does not answer to the old handle.
  const Hmenu again = CreatePopupMenu(shell);
  EXPECT_NE(again, menu);
  EXPECT_FALSE(IsMenu(shell, menu));
  DestroyMenu(shell, again);
  EXPECT_EQ(shell.LiveMenuCount(), 0u);
}

// The left key's menu of bar 109 filled as the shell fills it: a command with its keypad key
// after a TAB, a separator, a grayed and a checked item and a submenu.
Hmenu FillLeftMenu(ShellDevice& device, Hwnd bar) {
  Shell& shell = device.GetShell();
  TbButtonInfo info;
  info.dwMask = TBIF_BYINDEX | TBIF_LPARAM;
  device.System().SendMessage(bar, TB_GETBUTTONINFO, 0, reinterpret_cast<intptr_t>(&info));
  const Hmenu popup{static_cast<uint64_t>(info.lParam)};
  while (DeleteMenu(shell, popup, 0, MF_BYPOSITION)) {
  }
  const Hmenu sub = CreatePopupMenu(shell);
  AppendMenu(shell, sub, MF_STRING, 120, u"Single Page");
  AppendMenu(shell, sub, MF_STRING | MF_CHECKED, 121, u"Continuous");
  AppendMenu(shell, popup, MF_STRING, 103, u"Open...\t1");
  AppendMenu(shell, popup, MF_SEPARATOR, 0, u"");
  AppendMenu(shell, popup, MF_STRING | MF_GRAYED, 104, u"Find Next\t2");
  AppendMenu(shell, popup, MF_STRING | MF_CHECKED, 105, u"Full Screen");
  AppendMenu(shell, popup, MF_POPUP, sub.value, u"View");
  device.SetKeyText(bar, 0, u"Menu");
  device.SetKeyText(bar, 1, u"Tools");
  return popup;
}

class MenuLoopTest : public ::testing::TestWithParam<Device> {};

TEST_P(MenuLoopTest, KeysOpenASubmenuAndChooseWithMessagesInOrder) {
  ShellDevice device(GetParam());
  const Hwnd main = device.MakeMainWindow();
  FillLeftMenu(device, device.MakeBar(main, 109));
  const std::string prefix = GetParam() == Device::kPocketPC ? "menu_ppc" : "menu_sp";
  // The key opens the menu on its first item; Down skips the separator and stops on the
  // grayed item; Enter on it does nothing.
  device.Script("key f1\nshot " + prefix + "_open\nkey down\nkey return\nkey down\n" +
                "key down\nkey right\nshot " + prefix + "_submenu\nkey down\nkey return\n");
  device.RunUntilIdle();
  EXPECT_EQ(device.Log().lines,
            (Lines{"enter", "init Open...\t1", "init Single Page", "exit", "command 121"}));
  EXPECT_TRUE(device.Stuck().empty());
  // The popups are gone.
  for (const WindowInfo& info : device.System().WindowTree())
    EXPECT_NE(info.class_name, u"ShellMenuPopup");
}

INSTANTIATE_TEST_SUITE_P(Devices, MenuLoopTest,
                         ::testing::Values(Device::kPocketPC, Device::kSmartphone));

TEST(MenuLoop, BackClosesOneLevelAtATime) {
  ShellDevice device(Device::kSmartphone);
  FillLeftMenu(device, device.MakeBar(device.MakeMainWindow(), 109));
  device.Script("key f1\nkey up\nkey right\nkey back\nkey back\nkey f2\nkey back\n");
  device.RunUntilIdle();
  // The right key's skeleton popup holds one empty item.
  EXPECT_EQ(device.Log().lines, (Lines{"enter", "init Open...\t1", "init Single Page", "exit",
                                       "enter", "init ", "exit"}));
}

TEST(MenuLoop, TapsChooseAndATapOutsideCloses) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  const Hwnd bar = device.MakeBar(device.MakeMainWindow(), 109);
  FillLeftMenu(device, bar);
  Rect r;
  ws.GetWindowRect(bar, r);
  const std::string key = "tap 20 " + std::to_string(r.top + 5) + "\n";
  // The first row of the popup lies just above... find it once the popup shows.
  device.Script(key);
  Point first{};
  device.Call([&](WindowSystem& s) {
    for (const WindowInfo& info : s.WindowTree()) {
      if (info.class_name == u"ShellMenuPopup") first = {info.screen_rect.left + 30, info.screen_rect.top + 10};
    }
    s.InjectPen(WindowSystem::PenAction::kDown, first);
    s.InjectPen(WindowSystem::PenAction::kUp, first);
  });
  device.Script(key + "tap 200 60\n");
  device.RunUntilIdle();
  EXPECT_EQ(device.Log().lines,
            (Lines{"enter", "init Open...\t1", "exit", "command 103", "enter", "init Open...\t1", "exit"}));
}

TEST(MenuLoop, AKeypadKeyChoosesItsItemAndTimersRunWhileTheMenuIsOpen) {
  ShellDevice device(Device::kSmartphone);
  WindowSystem& ws = device.System();
  const Hwnd main = device.MakeMainWindow();
  FillLeftMenu(device, device.MakeBar(main, 109));
  static int ticks = 0;
  ticks = 0;
  ws.SetTimer(main, 7, 100, [](WindowSystem&, Hwnd, uintptr_t, uint64_t) { ++ticks; });
  device.Script("key f1\nwait 1000\nkey 2\nkey 1\n");
  device.RunUntilIdle();
  ws.KillTimer(main, 7);
  // "2" names the grayed item, which stays; "1" chooses Open.
  EXPECT_EQ(device.Log().lines, (Lines{"enter", "init Open...\t1", "exit", "command 103"}));
  EXPECT_GE(ticks, 9);
}

TEST(MenuLoop, AMenuDestroyedWhileOpenEndsTheLoop) {
  ShellDevice device(Device::kPocketPC);
  const Hwnd bar = device.MakeBar(device.MakeMainWindow(), 109);
  const Hmenu popup = FillLeftMenu(device, bar);
  device.Script("key f1\n");
  device.Call([&](WindowSystem&) { DestroyMenu(device.GetShell(), popup); });
  device.Script("key return\n");
  device.RunUntilIdle();
  EXPECT_EQ(device.Log().lines, (Lines{"enter", "init Open...\t1", "exit"}));
}

}  // namespace
}  // namespace scryva::ui::testing
