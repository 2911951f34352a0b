// Window scroll bars: the largest position, and a bar with nothing to scroll giving its
// room to the client area (with WM_SIZE).
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/ui/headless_device.h"

namespace scryva::ui {
namespace {

std::vector<Point>* SizesOf(WindowSystem& ws, Hwnd hwnd) {
  return static_cast<std::vector<Point>*>(ws.GetUserData(hwnd));
}

intptr_t SizeRecorder(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  if (msg.id == WM_SIZE && SizesOf(ws, hwnd)) {
    SizesOf(ws, hwnd)->push_back(
        {static_cast<int32_t>(LowWord(static_cast<uintptr_t>(msg.lParam))),
         static_cast<int32_t>(HighWord(static_cast<uintptr_t>(msg.lParam)))});
  }
  return ws.DefWindowProc(hwnd, msg);
}

TEST(ScrollBarTest, ABarWithNothingToScrollHidesAndTheClientGrows) {
  HeadlessWorld world;
  testing::HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32});
  WindowSystem& ws = device.System();
  WindowClass cls;
  cls.name = u"Scrolled";
  cls.proc = SizeRecorder;
  ws.RegisterClass(cls);
  const Hwnd w =
      ws.CreateWindow(u"Scrolled", nullptr, WS_VISIBLE | WS_VSCROLL, {0, 0, 200, 300}, {});
  std::vector<Point> sizes;
  ws.SetUserData(w, &sizes);
  const int32_t bar = ws.GetSystemMetrics(SM_CXVSCROLL);
  Rect client;
  ws.GetClientRect(w, client);
  EXPECT_EQ(client.Width(), 200);  // nothing set yet: no bar
  ASSERT_TRUE(ws.SetScrollInfo(w, SB_VERT, ScrollInfo{0, 99, 30, 95, 0}, true));
  ws.GetClientRect(w, client);
  EXPECT_EQ(client.Width(), 200 - bar);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes.back(), (Point{200 - bar, 300}));
  ScrollInfo info;
  ws.GetScrollInfo(w, SB_VERT, info);
  EXPECT_EQ(info.pos, 70);  // max - (page - 1)
  struct Case {
    ScrollInfo set;
    bool shown;
  };
  for (const Case c :
       {Case{{0, 0, 0, 0, 0}, false}, Case{{5, 2, 0, 0, 0}, false}, Case{{0, 10, 11, 0, 0}, false},
        Case{{0, 10, 10, 0, 0}, true}, Case{{0, 10, 0, 0, 0}, true}}) {
    ws.SetScrollInfo(w, SB_VERT, c.set, true);
    ws.GetClientRect(w, client);
    EXPECT_EQ(client.Width(), c.shown ? 200 - bar : 200)
        << c.set.min << " " << c.set.max << " " << c.set.page;
  }
  ws.SetScrollInfo(w, SB_VERT, ScrollInfo{0, 0, 0, 0, 0}, true);
  EXPECT_EQ(sizes.back(), (Point{200, 300}));
  device.RunUntilIdle();
  EXPECT_TRUE(device.Stuck().empty());
}

}  // namespace
}  // namespace scryva::ui
