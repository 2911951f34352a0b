// Window scroll bars: the largest position, and a bar with nothing to scroll giving its
// room to the client area (with WM_SIZE).
#include <gtest/gtest.h>

#include <functional>
#include <utility>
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

namespace scryva::ui {
namespace {

struct BarLog {
  std::vector<std::pair<uint32_t, uint32_t>> codes;  // code and the position it carried
};

intptr_t BarOwner(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* log = static_cast<BarLog*>(ws.GetUserData(hwnd));
  if (msg.id == WM_VSCROLL && log) {
    log->codes.emplace_back(LowWord(msg.wParam), HighWord(msg.wParam));
    return 0;
  }
  return ws.DefWindowProc(hwnd, msg);
}

ScriptStep Call(std::function<void(WindowSystem&)> call, uint32_t delay_ms = 0) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kCall;
  step.call = std::move(call);
  step.delay_ms = delay_ms;
  return step;
}

TEST(ScrollBarTest, AHeldArrowRepeatsAndAThumbDragReportsItsTrackPosition) {
  HeadlessWorld world;
  testing::HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32});
  WindowSystem& ws = device.System();
  WindowClass cls;
  cls.name = u"BarOwner";
  cls.proc = BarOwner;
  ws.RegisterClass(cls);
  const Hwnd w =
      ws.CreateWindow(u"BarOwner", nullptr, WS_VISIBLE | WS_VSCROLL, {0, 0, 200, 300}, {});
  BarLog log;
  ws.SetUserData(w, &log);
  ws.SetScrollInfo(w, SB_VERT, ScrollInfo{0, 99, 30, 0, 0}, true);
  const int32_t bar = ws.GetSystemMetrics(SM_CXVSCROLL);
  const Point down_arrow{200 - bar / 2, 300 - bar / 2};
  device.Backend().AddStep(
      Call([&](WindowSystem& s) { s.InjectPen(WindowSystem::PenAction::kDown, down_arrow); }));
  device.Backend().AddStep(
      Call([&](WindowSystem& s) { s.InjectPen(WindowSystem::PenAction::kUp, down_arrow); }, 350));
  device.Backend().AddStep(Call([](WindowSystem& s) { s.PostQuitMessage(0); }, 10));
  device.RunLoop();
  ASSERT_GE(log.codes.size(), 3u);
  EXPECT_EQ(log.codes.back().first, 8u);
  for (size_t i = 0; i + 1 < log.codes.size(); ++i) EXPECT_EQ(log.codes[i].first, 1u) << i;
  EXPECT_EQ(log.codes.size(), 5u);  // pressed, three repeats in 350 ms, released
  ScrollInfo info;
  ws.GetScrollInfo(w, SB_VERT, info);
  EXPECT_EQ(info.pos, 0);  // the bar never moves itself

  // The thumb (30 of 100 at the top) dragged to the far end: 5s with the track position up to
  // the largest position, then 4 with it and 8.
  log.codes.clear();
  const Point thumb{200 - bar / 2, bar + 20};
  device.Backend().AddStep(Call([&](WindowSystem& s) {
    s.InjectPen(WindowSystem::PenAction::kDown, thumb);
    s.InjectPen(WindowSystem::PenAction::kMove, {thumb.x, 150});
    s.InjectPen(WindowSystem::PenAction::kMove, {thumb.x, 400});
    s.InjectPen(WindowSystem::PenAction::kUp, {thumb.x, 400});
  }));
  device.Backend().AddStep(Call([](WindowSystem& s) { s.PostQuitMessage(0); }, 10));
  device.RunLoop();
  ASSERT_EQ(log.codes.size(), 4u);
  EXPECT_EQ(log.codes[0].first, 5u);
  EXPECT_GT(log.codes[0].second, 0u);
  EXPECT_LT(log.codes[0].second, 70u);
  EXPECT_EQ(log.codes[1], (std::pair<uint32_t, uint32_t>{5, 70}));
  EXPECT_EQ(log.codes[2], (std::pair<uint32_t, uint32_t>{4, 70}));
  EXPECT_EQ(log.codes[3].first, 8u);
  ws.GetScrollInfo(w, SB_VERT, info);
  EXPECT_EQ(info.track_pos, 70);
  EXPECT_FALSE(ws.GetCapture());
}

}  // namespace
}  // namespace scryva::ui
