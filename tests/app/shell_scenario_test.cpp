// Headless scenarios of the whole shell with the recording viewer, with screens written to the
// build tree's screens/ folder for a look: the start, a page turned, the Tools menu down to
// the checked View item, full screen and back, a hand-over, help from the bookmark tree, and
// the Smartphone's bookmark pane closed by Back.
#include <gtest/gtest.h>

#include "app/app_host_window.h"
#include "app/main_window_proc.h"
#include "tests/app/app_device.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using Lines = std::vector<std::string>;

ui::Hwnd Handle(ShellState& state, ViewerWindowSlot slot) {
  return static_cast<AppHostWindow*>(state.context->Session().Window(slot))->Handle();
}

TEST(ShellScenario, PagesMenusAndFullScreenOnAPocketPc) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC);
  std::u16string page_field;
  bool checked_full_screen = false;
  int full_screen_in_menu = -1;
  device.Script("shot shell_ppc_page1\nkey 0x22\nshot shell_ppc_page2\n");
  device.Step([&](ShellState& state) {
    page_field = state.context->Session().Window(kPageNumberEdit)->GetText();
    state.system.SendMessage(Handle(state, kMainWindow), ui::WM_COMMAND, 120);
  });
  // In full screen the first soft key only brings the bars back; the second opens Tools on
  // its first item.
  device.Script(
      "shot shell_ppc_fullscreen\nkey 0x70\nshot shell_ppc_fullscreen_suspended\nkey 0x70\n"
      "key down repeat 2\nkey right\nkey down\nkey down\nkey down\nkey down\nkey down\n"
      "shot shell_ppc_tools_view\n");
  device.Step([&](ShellState& state) {
    checked_full_screen = state.context->Session().full_screen;
    full_screen_in_menu = state.full_screen_window != nullptr ? 1 : 0;
  });
  // Enter chooses Full Screen again: back to the normal layout.
  device.Script("key 0x0D\nshot shell_ppc_fullscreen_off\n");
  device.Run();
  EXPECT_TRUE(device.Stuck().empty());
  EXPECT_EQ(page_field, u"2");
  EXPECT_EQ(device.Viewer().PageIndex(), 1);
  EXPECT_TRUE(checked_full_screen);
  EXPECT_EQ(full_screen_in_menu, 1);
  EXPECT_EQ(device.Viewer().CallsStartingWith("command"), (Lines{"command 120", "command 120"}));
  EXPECT_EQ(device.Viewer().CallsStartingWith("popup"),
            (Lines{"popup 103", "popup 114"}));
}

TEST(ShellScenario, HelpFromTheBookmarkTreeIsShownOnce) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kSmartphone);
  device.Step([](ShellState& state) {
    state.system.SendMessage(Handle(state, kMainWindow), ui::WM_COMMAND, kBookmarksCommand);
  });
  device.Script("help\n");
  device.Run();
  ASSERT_EQ(world.Launches().size(), 1u);
  EXPECT_EQ(world.Launches()[0].program, "xdg-open");
  EXPECT_EQ(world.Launches()[0].arguments, u"/opt/help/OSNV0409.htm");
}

TEST(ShellScenario, TheSmartphonesBookmarkPaneClosesWithOneBack) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kSmartphone);
  device.Script("shot shell_sp_start\nkey 0x71\nshot shell_sp_menu\n");
  // Menu opens on its first item; the second is Bookmarks on a Smartphone.
  device.Script("key down\nkey 0x0D\nshot shell_sp_pane\nkey 0x1B\nshot shell_sp_pane_closed\n");
  bool pane = true;
  device.Step([&](ShellState& state) {
    pane = state.context->Session().Window(kBookmarkTree) != nullptr;
  });
  device.Run();
  EXPECT_TRUE(device.Stuck().empty());
  EXPECT_FALSE(pane);
  EXPECT_EQ(device.Viewer().CallsStartingWith("command"), (Lines{"command 129", "command 131"}));
}

TEST(ShellScenario, ASecondStartsFileIsOpenedOnceByTheRunningProgram) {
  ui::HeadlessWorld world;
  AppDevice first(world, Device::kPocketPC, 1);
  AppDevice second(world, Device::kPocketPC, 2);
  AppOutcome handed;
  first.Script("shot shell_handover_before\n");
  first.Step([&](ShellState&) { handed = second.Run(u"\"/tmp/handed over.pdf\""); });
  first.Script("shot shell_handover_after\n");
  first.Run(u"/tmp/first.pdf");
  EXPECT_TRUE(handed.handed_over);
  EXPECT_EQ(first.Viewer().CallsStartingWith("reopen"), (Lines{"reopen /tmp/handed over.pdf"}));
  EXPECT_EQ(first.Viewer().Path(), u"/tmp/handed over.pdf");
}

}  // namespace
}  // namespace scryva::app
