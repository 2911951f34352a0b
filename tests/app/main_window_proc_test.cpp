// What the main window's messages become: hand-overs, scrolling, keys, activation, hot keys,
// commands and popup menus.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_host_window.h"
#include "app/main_window_proc.h"
#include "platform/ui/shell/menu.h"
#include "platform/ui/shell/menu_bar.h"
#include "tests/app/app_device.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using Lines = std::vector<std::string>;

HostWindow* Slot(ShellState& state, ViewerWindowSlot slot) {
  return state.context->Session().Window(slot);
}
ui::Hwnd Handle(ShellState& state, ViewerWindowSlot slot) {
  return static_cast<AppHostWindow*>(Slot(state, slot))->Handle();
}

TEST(MainWindowProcTest, HandOversOpenOnlyWellFormedText) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  device.Step([](ShellState& state) {
    const ui::Hwnd main = Handle(state, kMainWindow);
    auto send = [&](uintptr_t wParam, const void* data, uint32_t size) {
      ui::CopyDataStruct cds;
      cds.cbData = size;
      cds.lpData = data;
      state.system.SendMessage(main, ui::WM_COPYDATA, wParam, reinterpret_cast<intptr_t>(&cds));
    };
    const char16_t text[] = u"\"/tmp/a b.pdf\"\t\t";
    send(0, text, sizeof text);
    send(1, text, sizeof text);             // not from a second start
    send(0, text, sizeof text - 1);         // odd: the terminator split
    send(0, text, 1);                       // less than one unit
    send(0, text, sizeof text - 2);         // no terminator
    const char16_t blank[] = u"  \t";
    send(0, blank, sizeof blank);           // nothing to open
    const char16_t two[] = u"/one.pdf /two.pdf";
    send(0, two, sizeof two);
  });
  device.Run();
  EXPECT_EQ(device.Viewer().CallsStartingWith("reopen"),
            (Lines{"reopen /tmp/a b.pdf", "reopen /two.pdf"}));
}

// A larger screen with only the main window up: the title strip, the soft-key bar and the
// window itself all span the new width.
TEST(MainWindowProcTest, ANewScreenSizeStretchesTheStripsAndTheWindow) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  ui::Rect strip, bar, main;
  device.Script("resize 300 360\n");
  device.Step([&](ShellState& state) {
    const ui::Hwnd window = Handle(state, kMainWindow);
    state.system.GetWindowRect(state.shell.title_strip, strip);
    state.system.GetWindowRect(ui::SHFindMenuBar(state.shell, window), bar);
    state.system.GetWindowRect(window, main);
  });
  device.Run();
  EXPECT_EQ(strip.right, 300);
  EXPECT_EQ(bar.right, 300);
  EXPECT_EQ(bar.bottom, 360);
  EXPECT_EQ(main.right, 300);
  EXPECT_EQ(main.top, strip.bottom);
}

TEST(MainWindowProcTest, ScrollRequestsBecomeStepsOrPositionsFromTheMinimum) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  device.Step([](ShellState& state) {
    const ui::Hwnd document = Handle(state, kDocumentWindow);
    ui::ScrollInfo info;
    info.min = 10;
    info.max = 410;
    info.page = 100;
    info.pos = 60;
    state.system.SetScrollInfo(document, ui::SB_VERT, info, false);
    state.system.SetScrollInfo(document, ui::SB_HORZ, info, false);
    for (const uint32_t code : {0u, 1u, 2u, 3u, 4u, 6u, 7u, 8u, 9u})
      state.system.SendMessage(document, ui::WM_VSCROLL, code);
    state.system.SendMessage(document, ui::WM_HSCROLL, 7);
    state.system.SendMessage(document, ui::WM_HSCROLL, 3);
  });
  device.Run();
  Lines scrolls = device.Viewer().CallsStartingWith("scroll");
  EXPECT_EQ(scrolls, (Lines{"scroll lineup", "scroll linedown", "scroll pageup",
                            "scroll pagedown", "scrollto v 50 100 400", "scrollto v 0 100 400",
                            // Code 7: the maximum less the page, from the minimum.
                            "scrollto v 300 100 400", "scrollto v 50 100 400",
                            "scrollto h 300 100 400", "scroll pageright"}));
}

TEST(MainWindowProcTest, KeysReachTheirEntriesAndStaleRepeatsAreDropped) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  device.Step([](ShellState& state) {
    const ui::Hwnd document = Handle(state, kDocumentWindow);
    const intptr_t repeat = intptr_t{1} << 30;
    auto key = [&](uint32_t vk, intptr_t lParam = 0) {
      state.system.SendMessage(document, ui::WM_KEYDOWN, vk, lParam);
    };
    key(ui::VK_NEXT);
    key(ui::VK_DOWN, repeat);  // the key is up by now: dropped
    state.system.InjectKey(ui::VK_UP, true, false);
    key(ui::VK_UP, repeat);  // still held: taken
    state.system.InjectKey(ui::VK_UP, false, false);
    key(ui::VK_F8);
    key(ui::VK_MULTIPLY);
    key(ui::VK_F9);
    key('7');
    state.system.SendMessage(document, ui::WM_KEYUP, 'Z');
  });
  device.Run();
  const Lines keys = device.Viewer().CallsStartingWith("key");
  EXPECT_EQ(keys.front(), "key pagedown");
  EXPECT_EQ(keys.size(), 3u);  // page down and the held up twice: once by the message above
  const Lines chars = device.Viewer().CallsStartingWith("char");
  EXPECT_EQ(chars, (Lines{"char 42", "char 42", "char 35", "char 55"}));
}

TEST(MainWindowProcTest, OnlyAnotherProgramSendsTheViewerToTheBackground) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  device.Step([&](ShellState& state) {
    const ui::Hwnd main = Handle(state, kMainWindow);
    // Deactivated in favour of one of its own windows (a dialog): nothing changes.
    state.system.SendMessage(main, ui::WM_ACTIVATE, ui::WA_INACTIVE,
                             static_cast<intptr_t>(Handle(state, kDocumentWindow).value));
  });
  device.Step([](ShellState& state) { state.system.InjectLeave(); });
  device.Step([](ShellState& state) { state.system.InjectReturn(); });
  device.Run();
  Lines seen;
  for (const std::string& call : device.Viewer().Calls()) {
    if (call == "trim" || call.rfind("background", 0) == 0) seen.push_back(call);
  }
  // The start activates (fast), another program takes over (trim, slow), and the return
  // brings the fast time slice back.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(Lines(seen.end() - 3, seen.end()), (Lines{"trim", "background 1", "background 0"}));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "trim"), 1);
}

TEST(MainWindowProcTest, TheBookmarksCommandArmsTheBackKeyOutsideAPocketPc) {
  for (const Device kind : {Device::kPocketPC, Device::kSmartphone}) {
    ui::HeadlessWorld world;
    AppDevice device(world, kind, 1, 16, false);
    BackKeyOverride after = BackKeyOverride::kNone;
    device.Step([&](ShellState& state) {
      state.system.SendMessage(Handle(state, kMainWindow), ui::WM_COMMAND, kBookmarksCommand);
      after = state.back_key;
    });
    device.Run();
    EXPECT_EQ(after, kind == Device::kSmartphone ? BackKeyOverride::kArmed
                                                  : BackKeyOverride::kNone);
  }
}

TEST(MainWindowProcTest, OneBackPressClosesThePaneOnce) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kSmartphone, 1, 16, false);
  bool pane_before = false;
  device.Step([&](ShellState& state) {
    state.system.SendMessage(Handle(state, kMainWindow), ui::WM_COMMAND, kBookmarksCommand);
    pane_before = Slot(state, kBookmarkTree) != nullptr;
  });
  bool pane_after_release = false;
  device.Step([&](ShellState& state) {
    // A release alone cancels nothing: only the press does.
    const ui::Hwnd main = Handle(state, kMainWindow);
    state.system.SendMessage(main, ui::WM_HOTKEY, 0,
                             static_cast<intptr_t>(ui::MakeWParam(ui::MOD_KEYUP, ui::VK_TBACK)));
    pane_after_release = Slot(state, kBookmarkTree) != nullptr;
  });
  device.Script("key 0x1B\n");
  bool pane_after = true;
  BackKeyOverride back = BackKeyOverride::kArmed;
  device.Step([&](ShellState& state) {
    pane_after = Slot(state, kBookmarkTree) != nullptr;
    back = state.back_key;
  });
  device.Run();
  EXPECT_TRUE(pane_before);
  EXPECT_TRUE(pane_after_release);
  EXPECT_FALSE(pane_after);
  EXPECT_EQ(back, BackKeyOverride::kNone);
  EXPECT_EQ(device.Viewer().CallsStartingWith("command 131"), (Lines{"command 131"}));
}

TEST(MainWindowProcTest, APopupGetsTheViewerStatesByPosition) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  std::vector<uint32_t> states;
  device.Step([&](ShellState& state) {
    AppHostWindow* main = MainWindowObject(state);
    const ui::Hwnd bar = ui::SHFindMenuBar(state.shell, main->Handle());
    ui::TbButtonInfo info;
    info.dwMask = ui::TBIF_BYINDEX | ui::TBIF_LPARAM;
    state.system.SendMessage(bar, ui::TB_GETBUTTONINFO, 0, reinterpret_cast<intptr_t>(&info));
    const ui::Hmenu tools{static_cast<uint64_t>(info.lParam)};
    const ui::Hmenu view = ui::GetSubMenu(state.shell, tools, 2);
    ASSERT_TRUE(view);
    // Mark the items wrongly: the refresh puts the viewer's states back.
    for (int i = 0; i < ui::GetMenuItemCount(state.shell, view); ++i)
      ui::CheckMenuItem(state.shell, view, static_cast<uint32_t>(i), ui::MF_BYPOSITION | ui::MF_CHECKED);
    state.system.SendMessage(main->Handle(), ui::WM_INITMENUPOPUP, view.value);
    for (int i = 0; i < ui::GetMenuItemCount(state.shell, view); ++i) {
      ui::MenuItem item;
      ui::GetMenuItem(state.shell, view, i, item);
      states.push_back(item.flags & (ui::MF_CHECKED | ui::MF_GRAYED));
    }
    // A menu the window did not record goes to the default procedure: nothing asked.
    state.system.SendMessage(main->Handle(), ui::WM_INITMENUPOPUP, 12345);
  });
  device.Run();
  EXPECT_EQ(device.Viewer().CallsStartingWith("popup"), (Lines{"popup 114"}));
  ASSERT_FALSE(states.empty());
  for (const uint32_t s : states) EXPECT_EQ(s & ui::MF_CHECKED, 0u);
}

}  // namespace
}  // namespace scryva::app
