// The search's "Found N match(es)" box holds the program until it is closed, in the whole
// program on the Pocket PC and on the desktop's screen: Find "needle" and Find Next until the
// box reports the count; while it is up, a tap on the toolbar's Find button, "quick" typed,
// the left soft key and Return. The tap opens no Find dialog behind the box (which would then
// stay up without the activation, with the main menu's soft keys on the bar and the keys
// going nowhere); the box keeps its soft key, which closes it, and once it has gone the
// toolbar's Find opens the dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/dialog_support.h"
#include "tests/document/search/search_fixture.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/window/child_window_layout.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
using testing::NamedScreen;
namespace fs = std::filesystem;

const NamedScreen kBoxScreens[] = {{"ppc", Device::kPocketPC, {}},
                                   {"desktop", Device::kDesktop, {573, 764}}};

const std::u16string kSearchProgress = u"Search Progress";

// Two needles, then the word the second Find looks for.
std::u16string WriteNeedles(const testing::TempTree& folder) {
  const std::string content =
      scryva::testing::Line("a needle on the page", 700) +
      scryva::testing::Line("the quick brown fox jumps over the needle", 680);
  const fs::path path = folder.Root() / "needles.pdf";
  std::ofstream(path, std::ios::binary) << scryva::testing::WriteSearchDocument({content});
  return u"\"" + testing::Utf16Path(path) + u"\"";
}

// The centre of the toolbar's Find button on the screen.
ui::Point FindButtonCentre(ShellState& state) {
  ViewerSession& session = state.context->Session();
  for (int slot = 0; slot < kViewerWindowCount; ++slot) {
    HostWindow* window = session.Window(static_cast<ViewerWindowSlot>(slot));
    if (window == nullptr || ToolbarButtonRole(session, window) != ToolbarRole::kFind) continue;
    ui::Rect rect;
    if (!state.system.GetWindowRect(static_cast<AppHostWindow*>(window)->Handle(), rect)) break;
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  return {-1, -1};
}

// Which window has the activation, whether the count box is still there and whether the
// Find dialog runs.
struct BoxSeen {
  std::u16string active;
  bool main_active = false;
  bool box_shown = false;
  bool find_dialog_up = false;
};

BoxSeen ReadBox(ShellState& state) {
  BoxSeen seen;
  const ui::Hwnd active = state.system.GetActiveWindow();
  seen.active = testing::WindowText(state, active);
  HostWindow* main = state.context->Session().Window(kMainWindow);
  seen.main_active = main != nullptr && static_cast<AppHostWindow*>(main)->Handle() == active;
  const ui::Hwnd box = state.system.FindWindow(nullptr, &kSearchProgress);
  seen.box_shown = static_cast<bool>(box) && state.system.IsWindowVisible(box);
  seen.find_dialog_up = state.context->Session().find_dialog_up;
  return seen;
}

void TapFindButton(AppDevice& device) {
  device.Step([](ShellState& state) {
    const ui::Point at = FindButtonCentre(state);
    state.system.InjectPen(ui::WindowSystem::PenAction::kDown, at);
    state.system.InjectPen(ui::WindowSystem::PenAction::kUp, at);
  });
}

TEST(SearchCountBoxScenario, TheToolbarBehindTheCountBoxTakesNoTap) {
  for (const NamedScreen& screen : kBoxScreens) {
    testing::TempTree folder("count-box-" + screen.name);
    ui::HeadlessWorld world;
    AppDevice device(world, screen.device, 1, 16, true, Entries::kDocument, screen.size);
    const std::string shots = "count_box_" + screen.name;
    BoxSeen counted, tapped, closed, again;
    std::u16string searched;
    device.Script("wait 3000\n");
    device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandFindText); });
    device.Script("type needle\nkey f1\nwait 1000\n");
    // The second needle, then the end of the page: the count.
    for (int i = 0; i < 2; ++i) {
      device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandFindNext); });
      device.Script("wait 1000\n");
    }
    device.Script("shot " + shots + "_counted\n");
    device.Step([&](ShellState& state) { counted = ReadBox(state); });
    // What a reader who looks for another word does: Find on the toolbar, the word, the left
    // soft key, Return.
    TapFindButton(device);
    device.Script("wait 300\nshot " + shots + "_tapped\n");
    device.Step([&](ShellState& state) { tapped = ReadBox(state); });
    device.Script("type quick\nkey f1\nwait 1500\nkey return\nwait 1000\nshot " + shots +
                  "_closed\n");
    device.Step([&](ShellState& state) {
      closed = ReadBox(state);
      const auto& text = state.context->Session().search_string;
      searched = text ? *text : u"";
    });
    // With the box gone the toolbar takes the tap.
    TapFindButton(device);
    device.Script("wait 300\nshot " + shots + "_again\n");
    device.Step([&](ShellState& state) { again = ReadBox(state); });
    device.Script("key f2\nwait 300\n");
    device.Run(WriteNeedles(folder));

    EXPECT_EQ(counted.active, kSearchProgress) << screen.name << ": no count box";
    EXPECT_TRUE(counted.box_shown) << screen.name;
    // The box keeps the activation and its soft keys: no Find dialog comes up behind it.
    EXPECT_EQ(tapped.active, kSearchProgress) << screen.name;
    EXPECT_FALSE(tapped.find_dialog_up) << screen.name;
    // Its soft key closed it; the main window has the activation and the main menu's keys.
    EXPECT_FALSE(closed.box_shown) << screen.name << ": the box stayed up";
    EXPECT_TRUE(closed.main_active) << screen.name;
    EXPECT_EQ(searched, u"needle") << screen.name;
    EXPECT_TRUE(again.find_dialog_up) << screen.name;
  }
}


// A second start while the count box is up brings the running program's main window to the
// front and hands its file over. The main window, disabled under the box, does not take the
// activation: the box keeps it with its soft keys, and Return closes it.
TEST(SearchCountBoxScenario, ASecondStartLeavesTheCountBoxItsKeys) {
  for (const NamedScreen& screen : kBoxScreens) {
    testing::TempTree folder("count-box-handed-" + screen.name);
    ui::HeadlessWorld world;
    AppDevice device(world, screen.device, 1, 16, true, Entries::kDocument, screen.size);
    AppDevice second(world, screen.device, 2, 16, true, Entries::kDocument, screen.size);
    const std::string shots = "count_box_handed_" + screen.name;
    BoxSeen counted, brought, closed;
    AppOutcome handed;
    device.Script("wait 3000\n");
    device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandFindText); });
    device.Script("type needle\nkey f1\nwait 1000\n");
    for (int i = 0; i < 2; ++i) {
      device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandFindNext); });
      device.Script("wait 1000\n");
    }
    device.Step([&](ShellState& state) { counted = ReadBox(state); });
    const std::u16string missing = u"\"" + testing::Utf16Path(folder.Root() / "missing.pdf") + u"\"";
    device.Step([&](ShellState& state) {
      handed = second.Run(missing);
      brought = ReadBox(state);
    });
    device.Script("wait 300\nshot " + shots + "_brought\nkey return\nwait 1000\n");
    device.Step([&](ShellState& state) { closed = ReadBox(state); });
    // What the hand-over brings after the box is dismissed.
    device.Script("key return\nwait 500\n");
    device.Run(WriteNeedles(folder));

    EXPECT_EQ(counted.active, kSearchProgress) << screen.name << ": no count box";
    EXPECT_TRUE(handed.handed_over) << screen.name;
    EXPECT_EQ(brought.active, kSearchProgress) << screen.name;
    EXPECT_FALSE(brought.main_active) << screen.name;
    EXPECT_TRUE(brought.box_shown) << screen.name;
    EXPECT_FALSE(closed.box_shown) << screen.name << ": the box stayed up";
  }
}

}  // namespace
}  // namespace scryva::app
