// The title strip, full screen and the input panel.
#include <gtest/gtest.h>

#include "tests/platform/ui/shell/shell_device.h"

namespace scryva::ui::testing {
namespace {

using Lines = std::vector<std::string>;

class FullScreenTest : public ::testing::TestWithParam<Device> {};

TEST_P(FullScreenTest, HidesAndShowsTheStripAndThePanelButtonWhileTheWorkAreaStays) {
  ShellDevice device(GetParam());
  WindowSystem& ws = device.System();
  Shell& shell = device.GetShell();
  const Hwnd main = device.MakeMainWindow(u"Report.pdf");
  const Hwnd bar = device.MakeBar(main, 108);
  device.SetKeyText(bar, 0, u"Menu");
  device.SetKeyText(bar, 1, u"Zoom");
  const std::string prefix = GetParam() == Device::kPocketPC ? "fullscreen_ppc" : "fullscreen_sp";
  const Rect screen = shell.ScreenRect();
  Rect work;
  ASSERT_TRUE(SystemParametersInfo(shell, SPI_GETWORKAREA, 0, &work));
  EXPECT_EQ(work, (Rect{0, shell.TitleStripHeight(), screen.right, screen.bottom}));
  device.Shot(prefix + "_off");
  EXPECT_TRUE(ws.IsWindowVisible(shell.title_strip));

  // Full screen as the shell makes it: strip and panel button away, the window over the
  // screen, the bar below it.
  ASSERT_TRUE(SHFullScreen(shell, main, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON));
  ws.MoveWindow(main, screen, true);
  ws.MoveWindow(bar, {0, screen.bottom, screen.right, screen.bottom + shell.MenuBarHeight()}, true);
  device.Shot(prefix + "_on");
  EXPECT_FALSE(ws.IsWindowVisible(shell.title_strip));
  Rect still;
  SystemParametersInfo(shell, SPI_GETWORKAREA, 0, &still);
  EXPECT_EQ(still, work);

  ASSERT_TRUE(SHFullScreen(shell, main, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON));
  ws.MoveWindow(bar, {0, screen.bottom - shell.MenuBarHeight(), screen.right, screen.bottom}, true);
  device.Shot(prefix + "_suspended");
  EXPECT_TRUE(ws.IsWindowVisible(shell.title_strip));
  EXPECT_FALSE(SHFullScreen(shell, Hwnd{}, SHFS_HIDETASKBAR));
}

INSTANTIATE_TEST_SUITE_P(Devices, FullScreenTest,
                         ::testing::Values(Device::kPocketPC, Device::kSmartphone));

TEST(InputPanel, AChangeReachesEveryTopLevelWindowAndReadsBack) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  Shell& shell = device.GetShell();
  const Hwnd main = device.MakeMainWindow();
  device.MakeBar(main, 106);
  MainLog other_log;
  other_log.shell = &shell;
  const std::u16string title = u"Other";
  const Hwnd other = ws.CreateWindow(u"Main", &title, 0, {0, 40, 100, 100}, {});
  ws.SetUserData(other, &other_log);

  SipInfo info;
  info.fdwFlags = SIPF_ON;
  ASSERT_TRUE(SHSipInfo(shell, SPI_SETSIPINFO, 0, &info));
  EXPECT_EQ(device.Log().lines, (Lines{"setting 224"}));
  EXPECT_EQ(other_log.lines, (Lines{"setting 224"}));
  SipInfo read;
  ASSERT_TRUE(SHSipInfo(shell, SPI_GETSIPINFO, 0, &read));
  EXPECT_EQ(read.fdwFlags, SIPF_ON | SIPF_DOCKED);
  const int32_t bar_top = 320 - shell.MenuBarHeight();
  EXPECT_EQ(read.rcSipRect, (Rect{0, bar_top - shell.InputPanelHeight(), 240, bar_top}));
  EXPECT_EQ(read.rcVisibleDesktop.bottom, read.rcSipRect.top);
  device.Shot("panel_on");
  // Setting it on again changes nothing and tells nobody.
  SHSipInfo(shell, SPI_SETSIPINFO, 0, &info);
  EXPECT_EQ(other_log.lines.size(), 1u);
  // The script switches it too.
  device.Script("panel\n");
  device.RunUntilIdle();
  SHSipInfo(shell, SPI_GETSIPINFO, 0, &read);
  EXPECT_EQ(read.fdwFlags, SIPF_DOCKED);
  EXPECT_EQ(other_log.lines.size(), 2u);
  read.cbSize = 8;
  EXPECT_FALSE(SHSipInfo(shell, SPI_GETSIPINFO, 0, &read));
  ws.DestroyWindow(other);
}

TEST(InputPanel, IsAlwaysOffWhereItIsNotModelled) {
  // A backend without the model: the desktop's.
  HeadlessOptions options;
  options.input_panel = false;
  HeadlessWorld world;
  HeadlessBackend backend(world, options);
  WindowSystem ws(backend, nullptr);
  ResourceTable resources;
  Shell shell(ws, resources);
  SipInfo info;
  info.fdwFlags = SIPF_ON;
  EXPECT_TRUE(SHSipInfo(shell, SPI_SETSIPINFO, 0, &info));
  EXPECT_TRUE(SHSipInfo(shell, SPI_GETSIPINFO, 0, &info));
  EXPECT_FALSE(info.fdwFlags & SIPF_ON);
}

TEST(TitleStrip, ShowsTheActiveTitleAndMayBeZeroHigh) {
  ShellOptions options;
  options.title_strip_height = 0;
  ShellDevice device(Device::kPocketPC, 0x409, options);
  Shell& shell = device.GetShell();
  EXPECT_EQ(shell.WorkArea(), shell.ScreenRect());
  EXPECT_FALSE(device.System().IsWindowVisible(shell.title_strip));
  device.MakeMainWindow();
  device.Shot("strip_none");
}

}  // namespace
}  // namespace scryva::ui::testing
