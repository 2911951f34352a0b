// The desktop's shortcuts: keys and the Ctrl wheel taken by the main loop as the viewer's
// menu commands.
#include "app/desktop_shortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/control_messages.h"
#include "tests/app/app_device.h"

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
  HoldControl(device, true);
  device.Script("key 0x4f\nkey 0x46\nkey 0x47");
  Wheel(device, ui::WHEEL_DELTA, ui::MK_CONTROL);
  Wheel(device, -2 * ui::WHEEL_DELTA, ui::MK_CONTROL);
  device.Script("key 0x51");
  HoldControl(device, false);
  const AppOutcome outcome = device.Run();
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(device.Viewer().CallsStartingWith("command"),
            (Lines{"command 113", "command 128", "command 112", "command 122", "command 105",
                   "command 106", "command 102"}));
}

TEST(DesktopShortcutsTest, AWheelWithoutControlIsNoCommand) {
  ui::HeadlessWorld world;
  testing::AppDevice device(world);
  ui::QueuedMessage wheel;
  wheel.msg = {ui::WM_MOUSEWHEEL, ui::MakeWParam(0, static_cast<uint16_t>(-120)), 0};
  EXPECT_FALSE(DesktopShortcutCommand(device.System(), wheel));
  wheel.msg.wParam = ui::MakeWParam(static_cast<uint32_t>(ui::MK_CONTROL), 0);
  EXPECT_FALSE(DesktopShortcutCommand(device.System(), wheel));  // no turn
}

}  // namespace
}  // namespace scryva::app
