// Full screen is one state however the user reaches it: F11, View > Full Screen, or a start
// asked for it (--fullscreen). Each hides the title strip and the soft-key bar, gives the
// toolbar strip no height, checks the menu item and shows the same screen; F11 and the menu
// item each leave it, whichever of the three entered it, and bring the first screen back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_host_window.h"
#include "platform/ui/shell/menu_bar.h"
#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/session/menu_node.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

// A namespace of its own: the suite is compiled as one unit with the other tests.
namespace scryva::app::full_screen_scenario {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;

constexpr char kF11[] = "key 0x7a\nwait 1500\n";
// Tools is the left soft key; two down is View, whose submenu opens on Rotate Right, and one
// up from there is its last item, Full Screen.
constexpr char kMenuFullScreen[] =
    "key f1\nwait 300\nkey down\nkey down\nkey right\nkey up\nkey return\nwait 1500\n";
// In full screen the soft key first brings the bars back; the menu then opens as before.
constexpr char kMenuFullScreenInFullScreen[] =
    "key f1\nwait 300\nkey f1\nwait 300\nkey down\nkey down\nkey right\nkey up\nkey return\n"
    "wait 1500\n";

// What the user sees of full screen, and the screen itself.
struct Look {
  bool flag = false;
  bool item_checked = false;
  bool title_strip_shown = false;
  bool soft_keys_shown = false;
  int32_t toolbar_height = -1;
  ui::Rect main;
  std::vector<ui::ColorRef> pixels;
};

Look LookAt(ShellState& state) {
  Look look;
  ViewerSession& session = state.context->Session();
  look.flag = session.full_screen;
  for (const MenuNode* item = state.viewer.GetPopupItems(*state.context, kViewPopup);
       item != nullptr; item = item->next_sibling) {
    if (item->command == 120) look.item_checked = item->checked;
  }
  look.title_strip_shown = state.system.IsWindowVisible(state.shell.title_strip);
  const ui::Hwnd main = static_cast<AppHostWindow*>(session.Window(kMainWindow))->Handle();
  state.system.GetWindowRect(main, look.main);
  ui::Rect bar;
  const ui::Hwnd bar_window = ui::SHFindMenuBar(state.shell, main);
  look.soft_keys_shown = state.system.IsWindowVisible(bar_window) &&
                         state.system.GetWindowRect(bar_window, bar) &&
                         bar.top < state.system.Screen().Height();
  if (HostWindow* toolbar = session.Window(kToolbarStrip)) {
    const IntRect strip = toolbar->GetRect();
    look.toolbar_height = strip.y1 - strip.y0;
  }
  look.pixels = testing::ScreenPixels(state.system);
  return look;
}

void ExpectFullScreen(const Look& look, int32_t width, int32_t height, const std::string& how) {
  EXPECT_TRUE(look.flag) << how;
  EXPECT_TRUE(look.item_checked) << how << ": View > Full Screen is not checked";
  EXPECT_FALSE(look.title_strip_shown) << how << ": the title strip shows";
  EXPECT_FALSE(look.soft_keys_shown) << how << ": the soft keys show";
  EXPECT_EQ(look.toolbar_height, 0) << how << ": the toolbar strip has a height";
  EXPECT_EQ(look.main, (ui::Rect{0, 0, width, height})) << how;
}

void ExpectNormal(const Look& look, const std::string& how) {
  EXPECT_FALSE(look.flag) << how;
  EXPECT_FALSE(look.item_checked) << how << ": View > Full Screen is checked";
  EXPECT_TRUE(look.title_strip_shown) << how << ": the title strip is hidden";
  EXPECT_TRUE(look.soft_keys_shown) << how << ": the soft keys are hidden";
  EXPECT_GT(look.toolbar_height, 0) << how << ": the toolbar strip has no height";
}

class FullScreenScenario : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 360;
  static constexpr int32_t kHeight = 480;

  void SetUp() override {
    scryva::testing::TestPdfWriter writer;
    writer.AddSimpleDocument(2, "[0 0 300 400]");
    writer.SetTrailer("/Root 1 0 R");
    writer.WriteTo((folder_.Root() / "two.pdf").string());
  }
  std::u16string CommandLine() const {
    return u"\"" + testing::Utf16Path(folder_.Root() / "two.pdf") + u"\"";
  }

  // Runs the desktop program on the file: the start (in full screen when asked), then each
  // script in turn, with what the user sees before the first and after each.
  // Its screens are written as full_screen_NAME_N.png.
  std::vector<Look> Run(const std::string& name, bool full_screen_at_start,
                        const std::vector<std::string>& scripts) {
    ui::HeadlessWorld world;
    AppDevice device(world, Device::kDesktop, 1, 32, true, Entries::kDocument,
                     {kWidth, kHeight});
    device.SetFullScreenAtStart(full_screen_at_start);
    std::vector<Look> looks;
    // The open lays the windows out for its document, out of full screen: the keys come once
    // the document shows.
    device.Script("wait 4000\nshot full_screen_" + name + "_0\n");
    device.Step([&](ShellState& state) { looks.push_back(LookAt(state)); });
    for (size_t i = 0; i < scripts.size(); ++i) {
      device.Script(scripts[i] + "shot full_screen_" + name + "_" + std::to_string(i + 1) + "\n");
      device.Step([&](ShellState& state) { looks.push_back(LookAt(state)); });
    }
    device.Run(CommandLine());
    EXPECT_TRUE(device.Stuck().empty());
    return looks;
  }

  testing::TempTree folder_{"full-screen-scenario"};
};

TEST_F(FullScreenScenario, F11AndTheMenuItemEnterAndLeaveOneStateInEveryOrder) {
  // (how it was entered, how it was left), one after the other in one run.
  const std::vector<std::pair<std::string, std::string>> rounds = {
      {"F11", "F11"}, {"menu", "F11"}, {"F11", "menu"}, {"menu", "menu"}};
  std::vector<std::string> scripts;
  for (const auto& [enter, leave] : rounds) {
    scripts.push_back(enter == "F11" ? kF11 : kMenuFullScreen);
    scripts.push_back(leave == "F11" ? kF11 : kMenuFullScreenInFullScreen);
  }
  const std::vector<Look> looks = Run("keys", false, scripts);
  ASSERT_EQ(looks.size(), 1 + scripts.size());
  ExpectNormal(looks[0], "at the start");
  for (size_t round = 0; round < rounds.size(); ++round) {
    const std::string name = rounds[round].first + " in, " + rounds[round].second + " out";
    const Look& full = looks[1 + 2 * round];
    const Look& back = looks[2 + 2 * round];
    ExpectFullScreen(full, kWidth, kHeight, name);
    EXPECT_TRUE(full.pixels == looks[1].pixels) << name << ": another full screen than F11's";
    ExpectNormal(back, name + ", left");
    EXPECT_TRUE(back.pixels == looks[0].pixels) << name << ": the screen did not come back";
  }
  EXPECT_FALSE(looks[1].pixels == looks[0].pixels) << "full screen shows the same screen";
}

TEST_F(FullScreenScenario, AStartInFullScreenIsTheMenusFullScreenAndEitherWayLeavesIt) {
  const std::vector<Look> normal = Run("f11", false, {kF11});
  ASSERT_EQ(normal.size(), 2u);
  for (const bool by_menu : {false, true}) {
    const std::string name = by_menu ? "left by the menu" : "left by F11";
    const std::vector<Look> looks =
        Run(by_menu ? "start_menu" : "start_f11", true,
            {by_menu ? kMenuFullScreenInFullScreen : kF11, kMenuFullScreen});
    ASSERT_EQ(looks.size(), 3u);
    ExpectFullScreen(looks[0], kWidth, kHeight, "started in full screen, " + name);
    EXPECT_TRUE(looks[0].pixels == normal[1].pixels) << name << ": another screen than F11's";
    ExpectNormal(looks[1], name);
    EXPECT_TRUE(looks[1].pixels == normal[0].pixels) << name << ": not the normal screen";
    ExpectFullScreen(looks[2], kWidth, kHeight, name + ", then the menu");
  }
}

}  // namespace
}  // namespace scryva::app::full_screen_scenario
