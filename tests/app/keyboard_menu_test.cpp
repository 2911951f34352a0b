// A soft-key menu opened from the keyboard (F1, F2: the Smartphone's only way, and anyone's on
// the other devices) starts on its first item, so Right and Return act at once; opened by the
// pen it starts with nothing highlighted. Checked on the screen of each device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/control_support.h"
#include "tests/app/app_device.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using Lines = std::vector<std::string>;

// The rows of the screen that show the highlight's colour: a lit menu item is a band of them.
struct Band {
  int32_t top = -1;
  int32_t bottom = -1;  // exclusive
};

Band HighlightBand(const ui::Dib& screen) {
  Band band;
  for (int32_t y = 0; y < screen.Height(); ++y) {
    for (int32_t x = 0; x < screen.Width(); ++x) {
      if (screen.GetPixel(x, y) != ui::kSelectionColor) continue;
      if (band.top < 0) band.top = y;
      band.bottom = y + 1;
      break;
    }
  }
  return band;
}

constexpr Device kDevices[] = {Device::kDesktop, Device::kPocketPC, Device::kSmartphone};

// A soft key, what the reader then presses, and the command that chooses.
struct KeyedMenu {
  const char* key;
  const char* then;
  std::string command;
};
// Tools: two down from its first item is View, whose submenu opens on its first item, Rotate
// Right, and one up from there is its last, Full Screen (never grayed). Menu's first item is
// Open.
const KeyedMenu kKeyedMenus[] = {
    {"f1", "key down\nkey down\nkey right\nkey up\nkey return\n", "command 120"},
    {"f2", "key return\n", "command 128"}};

TEST(KeyboardMenu, AMenuOpenedByItsKeyStartsOnItsFirstItem) {
  for (const Device kind : kDevices) {
    for (const KeyedMenu& menu : kKeyedMenus) {
      const std::string name = DeviceName(kind) + "_" + menu.key;
      ui::HeadlessWorld world;
      AppDevice device(world, kind, 1, 32);
      Band before, opened;
      device.Step([&](ShellState& state) { before = HighlightBand(state.system.Screen()); });
      device.Script(std::string("key ") + menu.key + "\nwait 100\nshot keyboard_menu_" + name +
                    "\n");
      device.Step([&](ShellState& state) { opened = HighlightBand(state.system.Screen()); });
      device.Script(menu.then);
      device.Run();
      EXPECT_TRUE(device.Stuck().empty()) << name;
      EXPECT_LT(before.top, 0) << name << ": a highlight before the menu opened";
      ASSERT_GE(opened.top, 0) << name << ": the menu opened with no item highlighted";
      // One item's row, not a list's worth.
      EXPECT_LE(opened.bottom - opened.top, 24) << name;
      EXPECT_EQ(device.Viewer().CallsStartingWith("command"), (Lines{menu.command})) << name;
    }
  }
}

TEST(KeyboardMenu, AMenuOpenedByThePenStartsWithNothingHighlighted) {
  for (const Device kind : kDevices) {
    if (kind == Device::kSmartphone) continue;  // no pen
    const std::string name = DeviceName(kind);
    ui::HeadlessWorld world;
    AppDevice device(world, kind, 1, 32);
    Band opened;
    bool menu_open = false;
    // The first soft key, at the bottom left.
    device.Script("tap 20 310\nshot pen_menu_" + name + "\n");
    device.Step([&](ShellState& state) {
      opened = HighlightBand(state.system.Screen());
      menu_open = state.shell.menu_loops > 0;
    });
    device.Script("key escape\n");
    device.Run();
    EXPECT_TRUE(menu_open) << name;
    EXPECT_LT(opened.top, 0) << name;
    EXPECT_TRUE(device.Viewer().CallsStartingWith("command").empty()) << name;
  }
}

}  // namespace
}  // namespace scryva::app
