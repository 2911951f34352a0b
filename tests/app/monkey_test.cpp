// A seeded monkey: thousands of random taps, drags, keys, soft keys and hand-overs on the
// shell. Whatever comes, nothing crashes, no loop waits with nothing to come, and the program
// ends cleanly with all it made released.
#include <gtest/gtest.h>

#include <random>

#include "app/app_host_window.h"
#include "tests/app/app_device.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;

void AddMonkeySteps(AppDevice& device, uint32_t seed, int count, int32_t width, int32_t height) {
  std::mt19937 random(seed);
  auto below = [&](int32_t n) {
    return static_cast<int32_t>(std::uniform_int_distribution<int32_t>(0, n - 1)(random));
  };
  // Keys of the device, the soft keys, Back, Enter and the keypad; not the Exit command's
  // path on purpose, yet a tap may still reach it and end the run early.
  const uint32_t keys[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x70, 0x71,
                           0x1B, 0x0D, '1',  '2',  '3',  '4',  '6',  '7',  '8',  '9',
                           0x6A, 0x77, 0x78, 0x09};
  for (int i = 0; i < count; ++i) {
    ui::ScriptStep step;
    step.delay_ms = static_cast<uint32_t>(below(300));
    switch (below(10)) {
      case 0:
      case 1:
      case 2:
        step.kind = ui::ScriptStep::Kind::kTap;
        step.from = {below(width), below(height)};
        break;
      case 3:
        step.kind = ui::ScriptStep::Kind::kDrag;
        step.from = {below(width), below(height)};
        step.to = {below(width + 40) - 20, below(height + 40) - 20};
        break;
      case 4:
      case 5:
      case 6:
      case 7:
        step.kind = ui::ScriptStep::Kind::kKey;
        step.key = keys[below(static_cast<int32_t>(std::size(keys)))];
        step.repeat = 1 + below(3);
        break;
      case 8: {
        // A hand-over of random bytes, as a second start of another program could send.
        std::vector<uint8_t> bytes(static_cast<size_t>(below(40)));
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(below(4) == 0 ? 0 : 32 + below(90));
        step.kind = ui::ScriptStep::Kind::kCall;
        step.call = [bytes](ui::WindowSystem& system) {
          ShellState* state = StateOf(system);
          if (state == nullptr || state->context == nullptr) return;
          AppHostWindow* main = MainWindowObject(*state);
          if (main == nullptr) return;
          ui::CopyDataStruct cds;
          cds.cbData = static_cast<uint32_t>(bytes.size());
          cds.lpData = bytes.empty() ? nullptr : bytes.data();
          system.SendMessage(main->Handle(), ui::WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&cds));
        };
        break;
      }
      default:
        step.kind = below(2) == 0 ? ui::ScriptStep::Kind::kLeave : ui::ScriptStep::Kind::kReturn;
        break;
    }
    device.Backend().AddStep(std::move(step));
  }
}

TEST(ShellMonkey, TwoThousandRandomInputsEndCleanly) {
  for (const Device kind : {Device::kPocketPC, Device::kSmartphone}) {
    for (const uint32_t seed : {1u, 2u}) {
      ui::HeadlessWorld world;
      AppDevice device(world, kind, 1, 16, false);
      const bool ppc = kind == Device::kPocketPC;
      AddMonkeySteps(device, seed, 2000, ppc ? 240 : 176, ppc ? 320 : 220);
      // A tap may reach Exit: the program then starts again on the inputs left.
      int runs = 0;
      do {
        const AppOutcome outcome = device.Run();
        ++runs;
        EXPECT_EQ(outcome.exit_code, 0) << seed;
        EXPECT_TRUE(outcome.error.empty()) << seed;
        EXPECT_TRUE(device.Stuck().empty()) << seed;
        EXPECT_EQ(device.System().AllocatedTimerCount(), 0u) << seed;
        // Only the shell's own windows (title strip, input panel) outlive the program.
        for (const ui::WindowInfo& window : device.System().WindowTree())
          EXPECT_EQ(window.class_name.rfind(u"Shell", 0), 0u) << seed;
      } while (device.Backend().PendingSteps() > 0 && runs < 200);
      EXPECT_EQ(device.Backend().PendingSteps(), 0u);
      EXPECT_GT(device.Viewer().Calls().size(), 2000u);
    }
  }
}

}  // namespace
}  // namespace scryva::app
