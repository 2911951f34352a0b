// The soft-key bar: the eight bars of the resources, the tool-bar messages, taps and soft
// keys, and the keys a bar takes over.
#include <gtest/gtest.h>

#include "tests/platform/ui/shell/shell_device.h"

namespace scryva::ui::testing {
namespace {

using Lines = std::vector<std::string>;

intptr_t PopupOf(WindowSystem& ws, Hwnd bar, size_t index) {
  TbButtonInfo info;
  info.dwMask = TBIF_BYINDEX | TBIF_LPARAM | TBIF_STYLE;
  if (ws.SendMessage(bar, TB_GETBUTTONINFO, index, reinterpret_cast<intptr_t>(&info)) < 0)
    return -1;
  return info.lParam;
}

struct BarCase {
  uint32_t id;
  size_t keys;
  bool left_drop;
  bool right_drop;
};

class EightBars : public ::testing::TestWithParam<Device> {};

TEST_P(EightBars, EachBarHasItsKeysAndAPopupOnlyForDropDowns) {
  static constexpr BarCase kCases[] = {
      {102, 2, false, false}, {103, 2, false, false}, {104, 1, true, false},
      {105, 2, false, false}, {106, 2, false, false}, {107, 2, false, true},
      {108, 2, true, false},  {109, 2, true, true}};
  ShellDevice device(GetParam());
  WindowSystem& ws = device.System();
  Shell& shell = device.GetShell();
  const Hwnd main = device.MakeMainWindow();
  const std::string prefix = GetParam() == Device::kPocketPC ? "bar_ppc_" : "bar_sp_";
  for (const BarCase& c : kCases) {
    SCOPED_TRACE(c.id);
    const Hwnd bar = device.MakeBar(main, c.id);
    ASSERT_TRUE(bar);
    EXPECT_EQ(SHFindMenuBar(shell, main), bar);
    Rect r;
    ws.GetWindowRect(bar, r);
    EXPECT_EQ(r, (Rect{0, shell.ScreenRect().bottom - shell.MenuBarHeight(),
                       shell.ScreenRect().right, shell.ScreenRect().bottom}));
    EXPECT_EQ(ws.SendMessage(bar, TB_BUTTONCOUNT), static_cast<intptr_t>(c.keys));
    EXPECT_EQ(PopupOf(ws, bar, 0) != 0, c.left_drop);
    if (c.keys > 1) {
      EXPECT_EQ(PopupOf(ws, bar, 1) != 0, c.right_drop);
    }
    // The texts come at run time, as the shell sets them.
    device.SetKeyText(bar, 0, c.left_drop ? u"Menu" : u"Left");
    if (c.keys > 1) device.SetKeyText(bar, 1, c.right_drop ? u"Tools" : u"Right");
    device.Shot(prefix + std::to_string(c.id));
    TbButton button;
    ASSERT_TRUE(ws.SendMessage(bar, TB_GETBUTTON, 0, reinterpret_cast<intptr_t>(&button)));
    EXPECT_EQ(button.idCommand, 200);
    EXPECT_FALSE(ws.SendMessage(bar, TB_GETBUTTON, c.keys, reinterpret_cast<intptr_t>(&button)));
  }
  // One bar per parent: each new one replaced the last.
  size_t bars = 0;
  for (const WindowInfo& info : ws.WindowTree()) bars += info.class_name == u"ShellMenuBar";
  EXPECT_EQ(bars, 1u);
  EXPECT_TRUE(device.Stuck().empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, EightBars,
                         ::testing::Values(Device::kPocketPC, Device::kSmartphone));

TEST(MenuBar, CreationFailsForABadSizeAParentAnUnknownBarOrOnDemand) {
  ShellDevice device(Device::kPocketPC);
  Shell& shell = device.GetShell();
  const Hwnd main = device.MakeMainWindow();
  ShMenuBarInfo info;
  info.hwndParent = main;
  info.nToolBarId = 999;
  EXPECT_FALSE(SHCreateMenuBar(shell, info));
  info.nToolBarId = 106;
  info.cbSize = 36;  // the 32-bit layout's size is not this one's
  EXPECT_FALSE(SHCreateMenuBar(shell, info));
  info.cbSize = sizeof(ShMenuBarInfo);
  info.hwndParent = Hwnd{12345};
  EXPECT_FALSE(SHCreateMenuBar(shell, info));
  info.hwndParent = main;
  shell.FailMenuBars(1);
  EXPECT_FALSE(SHCreateMenuBar(shell, info));
  EXPECT_FALSE(SHFindMenuBar(shell, main));
  EXPECT_TRUE(SHCreateMenuBar(shell, info));
  EXPECT_EQ(SHFindMenuBar(shell, main), info.hwndMB);
}

TEST(MenuBar, ButtonInfoByIndexOrCommand) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  const Hwnd bar = device.MakeBar(device.MakeMainWindow(), 107);
  std::u16string text = u"Find";
  TbButtonInfo set;
  set.dwMask = TBIF_COMMAND | TBIF_TEXT;  // by command: the right key is 201
  set.idCommand = 112;
  set.pszText = text.data();
  EXPECT_TRUE(ws.SendMessage(bar, TB_SETBUTTONINFO, 201, reinterpret_cast<intptr_t>(&set)));
  EXPECT_FALSE(ws.SendMessage(bar, TB_SETBUTTONINFO, 201, reinterpret_cast<intptr_t>(&set)));
  char16_t buffer[3];
  TbButtonInfo get;
  get.dwMask = TBIF_TEXT | TBIF_COMMAND | TBIF_STATE;
  get.pszText = buffer;
  get.cchText = 3;
  EXPECT_EQ(ws.SendMessage(bar, TB_GETBUTTONINFO, 112, reinterpret_cast<intptr_t>(&get)), 1);
  EXPECT_EQ(std::u16string(buffer), u"Fi");  // cut to fit, terminated
  EXPECT_EQ(get.idCommand, 112);
  EXPECT_EQ(get.fsState, TBSTATE_ENABLED);
  get.dwMask = TBIF_BYINDEX;
  EXPECT_EQ(ws.SendMessage(bar, TB_GETBUTTONINFO, 2, reinterpret_cast<intptr_t>(&get)), -1);
  get.cbSize = 32;
  EXPECT_EQ(ws.SendMessage(bar, TB_GETBUTTONINFO, 0, reinterpret_cast<intptr_t>(&get)), -1);
}

// A description whose right key has children still gets bar 105, whose right key is plain:
// its popup, asked for, is none, and filling none fails without harm.
TEST(MenuBar, APlainKeyAnswersNoPopupAndMenuCallsOnNoneFail) {
  ShellDevice device(Device::kSmartphone);
  Shell& shell = device.GetShell();
  const Hwnd bar = device.MakeBar(device.MakeMainWindow(), 105);
  const Hmenu popup{static_cast<uint64_t>(PopupOf(device.System(), bar, 1))};
  EXPECT_FALSE(popup);
  EXPECT_FALSE(DeleteMenu(shell, popup, 0, MF_BYPOSITION));
  EXPECT_FALSE(AppendMenu(shell, popup, MF_STRING, 120, u"Next"));
  EXPECT_EQ(EnableMenuItem(shell, popup, 0, MF_BYPOSITION | MF_GRAYED), kMenuItemFailed);
  EXPECT_EQ(CheckMenuItem(shell, popup, 0, MF_BYPOSITION | MF_CHECKED), kMenuItemFailed);
  EXPECT_EQ(GetMenuItemCount(shell, popup), -1);
}

TEST(MenuBar, TapsAndSoftKeysSendPlainCommands) {
  ShellDevice device(Device::kPocketPC);
  const Hwnd bar = device.MakeBar(device.MakeMainWindow(), 106);
  device.SetKeyText(bar, 0, u"Open");
  device.SetKeyText(bar, 1, u"Exit");
  Rect r;
  device.System().GetWindowRect(bar, r);
  device.Script("tap 20 " + std::to_string(r.top + 5) + "\ntap 220 " + std::to_string(r.top + 5) +
                "\nkey f2\nkey f1\ntap 120 " + std::to_string(r.top + 5) + "\n");
  device.RunUntilIdle();
  // The middle tap hit the input panel's button, which sends no command.
  EXPECT_EQ(device.Log().lines, (Lines{"command 200", "command 201", "command 201", "command 200",
                                       "setting 224"}));
  EXPECT_TRUE(device.GetShell().panel_on);
}

TEST(MenuBar, AnOverriddenSoftKeyNotifiesOnPressAndReleaseOrKeepsItsCommand) {
  ShellDevice device(Device::kSmartphone);
  WindowSystem& ws = device.System();
  const Hwnd bar = device.MakeBar(device.MakeMainWindow(), 106);
  ws.SendMessage(bar, SHCMBM_OVERRIDEKEY, VK_TSOFT1, 0x30003);
  device.Script("key f1\n");
  device.RunUntilIdle();
  EXPECT_EQ(device.Log().lines, (Lines{"hotkey 112 0", "hotkey 112 4096"}));
  device.Log().lines.clear();
  ws.SendMessage(bar, SHCMBM_OVERRIDEKEY, VK_TSOFT1, 3);  // both bits back to 0
  device.Script("key f1\n");
  device.RunUntilIdle();
  EXPECT_EQ(device.Log().lines, (Lines{"command 200"}));
  device.Log().lines.clear();
  // Notify alone: the hot key and the command.
  ws.SendMessage(bar, SHCMBM_OVERRIDEKEY, VK_TSOFT1, 0x20002);
  device.Script("key f1\n");
  device.RunUntilIdle();
  EXPECT_EQ(device.Log().lines, (Lines{"hotkey 112 0", "command 200", "hotkey 112 4096"}));
}

TEST(MenuBar, BackTakenOverReachesTheWindowAsAHotKeyElseTheFocus) {
  ShellDevice device(Device::kSmartphone);
  WindowSystem& ws = device.System();
  const Hwnd main = device.MakeMainWindow();
  const Hwnd bar = device.MakeBar(main, 106);
  device.Script("key back\n");
  device.RunUntilIdle();
  EXPECT_TRUE(device.Log().lines.empty());  // the main window has the key itself
  ws.SendMessage(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, 0x30003);
  device.Script("key back\n");
  device.RunUntilIdle();
  EXPECT_EQ(device.Log().lines, (Lines{"hotkey 27 0", "hotkey 27 4096"}));
}

}  // namespace
}  // namespace scryva::ui::testing
