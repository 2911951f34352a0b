// Two programs of one user: the second start finds the first's mutex, looks for its main
// window and hands its command line over by WM_COPYDATA.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/ui/headless_device.h"

namespace scryva::ui {
namespace {

struct Received {
  std::vector<uint8_t> bytes;
  uintptr_t data = 99;
  int count = 0;
};

intptr_t MainProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  if (msg.id == WM_COPYDATA) {
    auto* received = static_cast<Received*>(ws.GetUserData(hwnd));
    const auto* cds = reinterpret_cast<const CopyDataStruct*>(msg.lParam);
    const auto* bytes = static_cast<const uint8_t*>(cds->lpData);
    received->bytes.assign(bytes, bytes + cds->cbData);
    received->data = cds->dwData;
    ++received->count;
    return 1;
  }
  return ws.DefWindowProc(hwnd, msg);
}

TEST(SecondInstanceTest, FindsTheMutexThenTheWindowAndHandsItsBytesOver) {
  HeadlessWorld world;
  testing::HeadlessDevice first(world, {}, 1);
  testing::HeadlessDevice second(world, {}, 2);
  const std::u16string name = u"Orvex Scryva", title = u"Orvex Scryva Nove";

  const uint64_t mutex = first.System().CreateNamedMutex(name);
  ASSERT_NE(mutex, 0u);
  EXPECT_EQ(first.System().LastError(), ERROR_SUCCESS);

  const uint64_t again = second.System().CreateNamedMutex(name);
  EXPECT_EQ(second.System().LastError(), ERROR_ALREADY_EXISTS);
  second.System().CloseMutex(again);
  // The first program has no main window yet.
  EXPECT_FALSE(second.System().FindWindow(&name, &title));

  WindowClass c;
  c.name = name;
  c.proc = MainProc;
  ASSERT_TRUE(first.System().RegisterClass(c));
  Received received;
  const Hwnd main = first.System().CreateWindow(name, &title, WS_VISIBLE, {0, 0, 240, 320}, {});
  first.System().SetUserData(main, &received);

  const Hwnd found = second.System().FindWindow(&name, &title);
  ASSERT_TRUE(found);
  EXPECT_EQ(found, main);
  EXPECT_FALSE(second.System().IsWindow(found));  // not one of its own
  EXPECT_TRUE(second.System().SetForegroundWindow(Hwnd{found.value | 1}));
  ASSERT_EQ(world.ForegroundRequests().size(), 1u);
  EXPECT_EQ(world.ForegroundRequests()[0], main);

  const std::u16string command_line = u"\"/home/user/My Docs/a \u00e9.pdf\"\t";
  std::vector<uint8_t> sent((command_line.size() + 1) * 2);
  std::memcpy(sent.data(), command_line.c_str(), sent.size());
  const CopyDataStruct cds{0, static_cast<uint32_t>(sent.size()), sent.data()};
  EXPECT_EQ(second.System().SendMessage(found, WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&cds)),
            1);
  EXPECT_EQ(received.count, 1);
  EXPECT_EQ(received.data, 0u);
  EXPECT_EQ(received.bytes, sent);
  // Nothing but a copy of data crosses.
  EXPECT_EQ(second.System().SendMessage(found, WM_CLOSE), 0);
  EXPECT_TRUE(first.System().IsWindow(main));

  // When the first program ends, a later start makes the mutex afresh.
  first.System().CloseMutex(mutex);
  second.System().CreateNamedMutex(name);
  EXPECT_EQ(second.System().LastError(), ERROR_SUCCESS);
}

TEST(SecondInstanceTest, HelpLaunchesAndTheCursorAreRecorded) {
  HeadlessWorld world;
  testing::HeadlessDevice device(world);
  EXPECT_TRUE(device.System().Launch("xdg-open", u"/usr/share/orvex-scryva/help/OSNV0409.htm"));
  ASSERT_EQ(world.Launches().size(), 1u);
  EXPECT_EQ(world.Launches()[0].program, "xdg-open");
  EXPECT_EQ(world.Launches()[0].arguments, u"/usr/share/orvex-scryva/help/OSNV0409.htm");
  EXPECT_EQ(device.System().SetCursor(Cursor::kWait), Cursor::kArrow);
  EXPECT_EQ(device.Backend().CurrentCursor(), Cursor::kWait);
}

}  // namespace
}  // namespace scryva::ui
