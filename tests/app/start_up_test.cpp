// Start-up: the mode flags, the reflow setting, one instance per user and the exit codes.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_host_window.h"
#include "app/app_main.h"
#include "app/shell_settings.h"
#include "app/single_instance.h"
#include "platform/ui/registry.h"
#include "tests/app/app_device.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;

TEST(ModeFlags, ReflowAddsEightAndAPocketPcSeven) {
  EXPECT_EQ(ModeFlags(true, kPlatformPocketPC), 15u);
  EXPECT_EQ(ModeFlags(false, kPlatformPocketPC), 7u);
  EXPECT_EQ(ModeFlags(true, kPlatformSmartphone), 8u);
  EXPECT_EQ(ModeFlags(false, kPlatformSmartphone), 0u);
  EXPECT_EQ(ModeFlags(true, kPlatformUnknown), 8u);
}

void Store(ui::Registry& registry, uint32_t type, const std::vector<uint8_t>& bytes) {
  ui::Hkey key;
  ASSERT_EQ(registry.CreateKey(ui::HKEY_CURRENT_USER, kAppKeyPath, ui::KEY_ALL_ACCESS, key),
            ui::ERROR_SUCCESS);
  registry.SetValue(key, kEnableReflowValue, type, bytes.data(),
                    static_cast<uint32_t>(bytes.size()));
  registry.CloseKey(key);
}

TEST(ReflowOffered, OnlyAStoredZeroTurnsItOff) {
  {
    ui::Registry registry;
    EXPECT_TRUE(ReflowOffered(registry));  // no key
    Store(registry, ui::REG_SZ, {});
    ui::Hkey key;
    registry.OpenKey(ui::HKEY_CURRENT_USER, kAppKeyPath, ui::KEY_ALL_ACCESS, key);
    registry.DeleteValue(key, kEnableReflowValue);
    registry.CloseKey(key);
    EXPECT_TRUE(ReflowOffered(registry));  // key without the value
  }
  const struct {
    uint32_t type;
    std::vector<uint8_t> bytes;
    bool offered;
  } cases[] = {
      {ui::REG_DWORD, {0, 0, 0, 0}, false},
      {ui::REG_DWORD, {1, 0, 0, 0}, true},
      {ui::REG_DWORD, {0, 0, 0, 1}, true},
      // Read without its type: a short value fills the start of a zeroed word.
      {ui::REG_BINARY, {0, 0}, false},
      {ui::REG_BINARY, {5}, true},
      // Longer than a word: the read fails and reflow stays offered.
      {ui::REG_BINARY, {0, 0, 0, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    ui::Registry registry;
    Store(registry, c.type, c.bytes);
    EXPECT_EQ(ReflowOffered(registry), c.offered) << c.bytes.size();
  }
}

TEST(AppMainTest, StartsTheViewerWithTheModeFlagsAndEndsWithItsExit) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  uint32_t flags = 0;
  device.Step([&](ShellState& state) {
    flags = state.mode_flags;
    EXPECT_TRUE(state.context->Session().mode.toolbar);
    // The Exit command ends the loop with code 0.
    state.system.SendMessage(MainWindowObject(state)->Handle(), ui::WM_CLOSE);
  });
  const size_t shell_windows = device.System().LiveWindowCount();
  const AppOutcome outcome = device.Run(u"  \"/tmp/my file.pdf\" ");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_TRUE(outcome.error.empty());
  EXPECT_FALSE(outcome.handed_over);
  EXPECT_EQ(flags, 15u);
  EXPECT_EQ(device.Viewer().Calls().front(), "open /tmp/my file.pdf");
  EXPECT_EQ(device.Viewer().CallsStartingWith("command").back(), "command 102");
  // Everything the program made is gone.
  EXPECT_EQ(device.System().LiveWindowCount(), shell_windows);
}

TEST(AppMainTest, WithoutTheProductNameTheStartFailsWithCodeOneAndAReason) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kSmartphone, 1, 16, false);
  device.Resources().AddString(413, u"");
  const AppOutcome outcome = device.Run();
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_FALSE(outcome.error.empty());
  EXPECT_TRUE(device.Viewer().Calls().empty());
}

// A world that counts the searches for another program's window and can let the running
// program end after a number of them.
class CountingWorld : public ui::HeadlessWorld {
 public:
  ui::Hwnd FindRemoteWindow(const std::u16string* class_name, const std::u16string* title,
                            const ui::WindowSystem& asking) override {
    ++searches;
    if (searches == end_after && on_end) on_end();
    return HeadlessWorld::FindRemoteWindow(class_name, title, asking);
  }
  int searches = 0;
  int end_after = -1;
  std::function<void()> on_end;
};

TEST(SingleInstance, ASecondStartHandsItsPathToTheRunningProgramAndEnds) {
  ui::HeadlessWorld world;
  AppDevice first(world, Device::kPocketPC, 1, 16, false);
  AppDevice second(world, Device::kPocketPC, 2, 16, false);
  AppOutcome second_outcome;
  bool still_held = false;
  first.Step([&](ShellState&) {
    second_outcome = second.Run(u"\"/tmp/second one.pdf\"");
    // The second start closed its handle: the first still holds the name.
    bool existed = false;
    world.ReleaseMutex(world.CreateNamedMutex(u"Orvex Scryva", existed));
    still_held = existed;
  });
  const AppOutcome first_outcome = first.Run(u"/tmp/first.pdf");
  EXPECT_EQ(first_outcome.exit_code, 0);
  EXPECT_TRUE(second_outcome.handed_over);
  EXPECT_EQ(second_outcome.exit_code, 0);
  EXPECT_TRUE(second_outcome.error.empty());
  EXPECT_TRUE(second.Viewer().Calls().empty());
  EXPECT_EQ(first.Viewer().CallsStartingWith("reopen"),
            (std::vector<std::string>{"reopen /tmp/second one.pdf"}));
  EXPECT_EQ(world.ForegroundRequests().size(), 1u);
  EXPECT_TRUE(still_held);
}

TEST(SingleInstance, AProgramWithoutItsWindowIsSearchedTenTimesOverTwoAndAHalfSeconds) {
  CountingWorld world;
  AppDevice first(world, Device::kPocketPC, 1, 16, false);
  AppDevice second(world, Device::kPocketPC, 2, 16, false);
  // The first program holds the name but has no window yet.
  ASSERT_NE(first.System().CreateNamedMutex(u"Orvex Scryva"), 0u);
  const uint64_t before = second.Backend().NowMs();
  const AppOutcome outcome = second.Run(u"/tmp/b.pdf");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_FALSE(outcome.error.empty());
  EXPECT_EQ(world.searches, 10);
  EXPECT_EQ(second.Backend().NowMs() - before, 2500u);
  EXPECT_TRUE(second.Viewer().Calls().empty());
}

TEST(SingleInstance, WhenTheRunningProgramEndsMeanwhileTheSecondStartRunsOn) {
  CountingWorld world;
  AppDevice first(world, Device::kPocketPC, 1, 16, false);
  AppDevice second(world, Device::kPocketPC, 2, 16, false);
  const uint64_t token = first.System().CreateNamedMutex(u"Orvex Scryva");
  world.end_after = 3;
  world.on_end = [&] { first.System().CloseMutex(token); };
  const AppOutcome outcome = second.Run(u"/tmp/own.pdf");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_FALSE(outcome.handed_over);
  // The third search saw the end; the next attempt made the mutex afresh.
  EXPECT_EQ(world.searches, 4);
  EXPECT_EQ(second.Viewer().Calls().front(), "open /tmp/own.pdf");
}

// The running program ends between being found and taking the file: the hand-over reaches
// nobody, and the second start runs on with its own file rather than end with it unopened.
class EndingWorld : public ui::HeadlessWorld {
 public:
  uint64_t CreateNamedMutex(std::u16string_view name, bool& already_existed) override {
    const uint64_t token = HeadlessWorld::CreateNamedMutex(name, already_existed);
    if (first_token == 0) first_token = token;
    return token;
  }
  // The first program's end lets its name go.
  bool SendRemoteCopyData(ui::Hwnd, ui::Hwnd, const ui::CopyDataStruct&,
                          intptr_t& result) override {
    ++sends;
    ReleaseMutex(first_token);
    result = 0;
    return false;
  }
  uint64_t first_token = 0;
  int sends = 0;
};

TEST(SingleInstance, WhenTheRunningProgramEndsMidHandOverTheSecondStartOpensItsFile) {
  EndingWorld world;
  AppDevice first(world, Device::kPocketPC, 1, 16, false);
  AppDevice second(world, Device::kPocketPC, 2, 16, false);
  AppOutcome outcome;
  first.Step([&](ShellState&) { outcome = second.Run(u"/tmp/own.pdf"); });
  first.Run(u"/tmp/first.pdf");
  EXPECT_EQ(world.sends, 1);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_FALSE(outcome.handed_over);
  EXPECT_EQ(second.Viewer().Calls().front(), "open /tmp/own.pdf");
}

TEST(SingleInstance, TheFirstStartRunsAndKeepsTheNameUntilItEnds) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kSmartphone, 1, 16, false);
  bool held = false;
  device.Step([&](ShellState&) {
    bool existed = false;
    world.ReleaseMutex(world.CreateNamedMutex(u"Orvex Scryva", existed));
    held = existed;
  });
  EXPECT_EQ(device.Run().exit_code, 0);
  EXPECT_TRUE(held);
  bool existed = true;
  world.ReleaseMutex(world.CreateNamedMutex(u"Orvex Scryva", existed));
  EXPECT_FALSE(existed);
}

}  // namespace
}  // namespace scryva::app
