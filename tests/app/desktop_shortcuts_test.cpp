// The desktop's shortcuts: keys and the Ctrl wheel taken by the main loop as the viewer's
// menu commands.
#include "app/desktop_shortcuts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/controls/control_messages.h"
#include "tests/app/app_device.h"
#include "tests/app/dialog_support.h"
#include "tests/document/search/search_fixture.h"

namespace scryva::app {
namespace {

using Lines = std::vector<std::string>;

void HoldControl(testing::AppDevice& device, bool down) {
  device.Step([down](ShellState& state) { state.system.InjectKey(ui::VK_CONTROL, down, false); });
}

void Wheel(testing::AppDevice& device, int32_t delta, uintptr_t keys) {
  device.Step([delta, keys](ShellState& state) { state.system.InjectWheel({120, 150}, delta, keys); });
}

TEST(DesktopShortcutsTest, KeysAndTheControlWheelBecomeMenuCommands) {
  ui::HeadlessWorld world;
  testing::AppDevice device(world);
  device.Script("key 0x4f\nkey 0x72");  // O alone is no shortcut; F3 is find next
  // F11 is full screen, once a press: a held key's repeats turn nothing.
  device.Step([](ShellState& state) {
    state.system.InjectKey(ui::VK_F11, true, false);
    state.system.InjectKey(ui::VK_F11, true, true);
    state.system.InjectKey(ui::VK_F11, true, true);
    state.system.InjectKey(ui::VK_F11, false, false);
  });
  HoldControl(device, true);
  device.Script("key 0x4f\nkey 0x46\nkey 0x47");
  Wheel(device, ui::WHEEL_DELTA, ui::MK_CONTROL);
  Wheel(device, -2 * ui::WHEEL_DELTA, ui::MK_CONTROL);
  device.Script("key 0x51");
  HoldControl(device, false);
  const AppOutcome outcome = device.Run();
  EXPECT_EQ(outcome.exit_code, 0);
  // F11 held turns full screen once. The wheel zooms a step a notch: two notches out are two
  // steps.
  EXPECT_EQ(device.Viewer().CallsStartingWith("command"),
            (Lines{"command 113", "command 120", "command 128", "command 112", "command 122",
                   "command 105", "command 106", "command 106", "command 102"}));
}

// A high-resolution wheel's parts of a notch zoom once they make a notch; a turn back drops
// the part kept, so that a little back and forth does not zoom.
TEST(DesktopShortcutsTest, PartsOfANotchZoomOnceTheyMakeOne) {
  const struct {
    std::vector<int32_t> turns;
    Lines commands;
  } cases[] = {
      {{40, 40, 40}, {"command 105"}},
      {{40, 40, 40, 40, 40, 40}, {"command 105", "command 105"}},
      {{30, 30}, {}},
      {{-60, -60, -60}, {"command 106"}},
      {{80, -80, 80}, {}},
      {{100, 380}, {"command 105", "command 105", "command 105", "command 105"}},
  };
  for (const auto& c : cases) {
    ui::HeadlessWorld world;
    testing::AppDevice device(world);
    for (const int32_t turn : c.turns) Wheel(device, turn, ui::MK_CONTROL);
    device.Run();
    EXPECT_EQ(device.Viewer().CallsStartingWith("command"), c.commands) << c.turns.size();
  }
}

TEST(DesktopShortcutsTest, AWheelWithoutControlIsNoCommand) {
  ui::HeadlessWorld world;
  testing::AppDevice device(world);
  ui::QueuedMessage wheel;
  wheel.msg = {ui::WM_MOUSEWHEEL, ui::MakeWParam(0, static_cast<uint16_t>(-120)), 0};
  int32_t carry = 0;
  EXPECT_FALSE(DesktopShortcutCommand(device.System(), wheel));
  EXPECT_FALSE(WheelZoomSteps(wheel, carry));
  wheel.msg.wParam = ui::MakeWParam(static_cast<uint32_t>(ui::MK_CONTROL), 0);
  EXPECT_EQ(WheelZoomSteps(wheel, carry), 0);  // no turn
}

// On the screen: one event of three notches zooms as far as three events of one notch, and
// three thirds of a notch as far as one notch.
TEST(DesktopShortcutsTest, TheControlWheelZoomsAsFarAsItsNotchesGo) {
  testing::TempTree folder("wheel-zoom");
  const std::filesystem::path path = folder.Root() / "zoomed.pdf";
  std::ofstream(path, std::ios::binary) << scryva::testing::WriteSearchDocument(
      {scryva::testing::Line("zoomed in and out by the wheel"), scryva::testing::Line("two")});
  const auto zoomed = [&](const std::vector<int32_t>& turns, const std::string& shot) {
    ui::HeadlessWorld world;
    testing::AppDevice device(world, testing::Device::kDesktop, 1, 16, true,
                              testing::Entries::kDocument);
    device.Script("wait 3000\n");
    for (const int32_t turn : turns) {
      Wheel(device, turn, ui::MK_CONTROL);
      device.Script("wait 1500\n");
    }
    device.Script("shot wheel_zoom_" + shot + "\n");
    std::vector<uint8_t> screen;
    device.Step([&](ShellState& state) {
      const ui::Dib& dib = state.system.Screen();
      screen.assign(dib.Bits(), dib.Bits() + dib.ByteSize());
    });
    device.Run(u"\"" + testing::Utf16Path(path) + u"\"");
    return screen;
  };
  const std::vector<uint8_t> one_event = zoomed({3 * ui::WHEEL_DELTA}, "three_notches");
  const std::vector<uint8_t> three_events =
      zoomed({ui::WHEEL_DELTA, ui::WHEEL_DELTA, ui::WHEEL_DELTA}, "three_events");
  const std::vector<uint8_t> one_notch = zoomed({ui::WHEEL_DELTA}, "one_notch");
  const std::vector<uint8_t> thirds = zoomed({40, 40, 40}, "thirds");
  ASSERT_FALSE(one_event.empty());
  EXPECT_TRUE(one_event == three_events);
  EXPECT_FALSE(one_event == one_notch);
  EXPECT_TRUE(thirds == one_notch);
}

}  // namespace
}  // namespace scryva::app
