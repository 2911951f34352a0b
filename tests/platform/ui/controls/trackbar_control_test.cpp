// The trackbar's range and position: a maximum below the minimum leaves one position; a page
// is a fifth of the range until a page size is asked for.
#include <gtest/gtest.h>

#include "tests/platform/ui/controls/control_panel.h"

namespace scryva::ui {
namespace {

using namespace testing;

TEST(TrackbarTest, RangeAndPositionStayConsistent) {
  HeadlessWorld world;
  HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32});
  WindowSystem& ws = device.System();
  PanelLog log;
  ControlPanel panel(ws, log);
  const Hwnd track = panel.Get(kTrack);
  struct Case {
    intptr_t min, max, set;
    intptr_t got_min, got_max, got_pos;
  };
  // An empty list of steps sets 0 to -1: one position at the minimum.
  for (const Case c : {Case{0, 10, 4, 0, 10, 4}, Case{0, -1, 5, 0, 0, 0}, Case{5, 2, 9, 5, 5, 5},
                       Case{-3, 3, -7, -3, 3, -3}, Case{0, 10, 99, 0, 10, 10}}) {
    ws.SendMessage(track, TBM_SETRANGE, 1,
                   static_cast<intptr_t>(
                       MakeWParam(static_cast<uint32_t>(c.min), static_cast<uint32_t>(c.max))));
    ws.SendMessage(track, TBM_SETPOS, 1, c.set);
    EXPECT_EQ(ws.SendMessage(track, TBM_GETRANGEMIN), c.got_min) << c.min << ".." << c.max;
    EXPECT_EQ(ws.SendMessage(track, TBM_GETRANGEMAX), c.got_max) << c.min << ".." << c.max;
    EXPECT_EQ(ws.SendMessage(track, TBM_GETPOS), c.got_pos) << c.min << ".." << c.max;
  }
  ws.SendMessage(track, TBM_SETRANGEMAX, 1, -20);
  EXPECT_EQ(ws.SendMessage(track, TBM_GETRANGEMAX), ws.SendMessage(track, TBM_GETRANGEMIN));
  // Keys on a one-position range still report, and the position stays.
  ws.SetFocus(track);
  log.lines.clear();
  ws.InjectKey(VK_RIGHT, true, false);
  ws.InjectKey(VK_RIGHT, false, false);
  device.RunUntilIdle();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"hscroll 1 0", "hscroll 8 0"}));
  EXPECT_EQ(ws.SendMessage(track, TBM_GETPOS), ws.SendMessage(track, TBM_GETRANGEMIN));
}

TEST(TrackbarTest, APageIsAFifthOfTheRangeUntilAPageSizeIsAskedFor) {
  HeadlessWorld world;
  HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32});
  WindowSystem& ws = device.System();
  PanelLog log;
  ControlPanel panel(ws, log);
  const Hwnd track = panel.Get(kTrack);
  const auto set_range = [&](uint32_t min, uint32_t max) {
    ws.SendMessage(track, TBM_SETRANGE, 1, static_cast<intptr_t>(MakeWParam(min, max)));
  };
  struct Case {
    uint32_t min, max;
    intptr_t page;
  };
  // Twenty steps page by three, not past either end; a range of one position still steps.
  for (const Case c : {Case{0, 19, 3}, Case{0, 100, 20}, Case{0, 4, 1}, Case{5, 5, 1}}) {
    set_range(c.min, c.max);
    EXPECT_EQ(ws.SendMessage(track, TBM_GETPAGESIZE), c.page) << c.min << ".." << c.max;
  }
  // A tap right of the thumb pages by it.
  set_range(0, 19);
  ws.SendMessage(track, TBM_SETPOS, 1, 2);
  Rect r;
  ws.GetWindowRect(track, r);
  const Point right_end{r.right - 2, (r.top + r.bottom) / 2};
  ws.InjectPen(WindowSystem::PenAction::kDown, right_end);
  ws.InjectPen(WindowSystem::PenAction::kUp, right_end);
  device.RunUntilIdle();
  EXPECT_EQ(ws.SendMessage(track, TBM_GETPOS), 5);
  // A page size that was asked for stays when the range changes.
  ws.SendMessage(track, TBM_SETPAGESIZE, 0, 7);
  set_range(0, 1000);
  EXPECT_EQ(ws.SendMessage(track, TBM_GETPAGESIZE), 7);
}

TEST(TrackbarTest, BuddiesSitAtTheEnds) {
  HeadlessWorld world;
  HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32});
  WindowSystem& ws = device.System();
  PanelLog log;
  ControlPanel panel(ws, log);
  Rect track, low, high;
  ws.GetWindowRect(panel.Get(kTrack), track);
  ws.GetWindowRect(panel.Get(kLowBuddy), low);
  ws.GetWindowRect(panel.Get(kHighBuddy), high);
  EXPECT_EQ(low.right, track.left);
  EXPECT_EQ(high.left, track.right);
  EXPECT_EQ(low.top + low.bottom, track.top + track.bottom);
  EXPECT_EQ(HwndFromParam(ws.SendMessage(panel.Get(kTrack), TBM_GETBUDDY, 1)),
            panel.Get(kLowBuddy));
}

}  // namespace
}  // namespace scryva::ui

namespace scryva::ui {
namespace {

TEST(TrackbarTest, BuddiesThatAreTrackbarsOfEachOtherDoNotMoveForEver) {
  HeadlessWorld world;
  testing::HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32});
  WindowSystem& ws = device.System();
  testing::PanelLog log;
  testing::ControlPanel panel(ws, log);
  const Hwnd a = panel.Get(testing::kTrack);
  const Hwnd b = ws.CreateWindow(kTrackbarClass, nullptr, WS_CHILD | WS_VISIBLE, {10, 10, 60, 30},
                                 panel.Window(), 400);
  ws.SendMessage(a, TBM_SETBUDDY, 1, HwndParam(b));
  ws.SendMessage(b, TBM_SETBUDDY, 1, HwndParam(a));
  ws.MoveWindow(a, {50, 200, 150, 230});
  Rect ra, rb;
  ws.GetWindowRect(a, ra);
  ws.GetWindowRect(b, rb);
  // The moves end with the two side by side, whichever moved last.
  EXPECT_TRUE(rb.right == ra.left || ra.right == rb.left);
  // A trackbar is never its own buddy.
  ws.SendMessage(a, TBM_SETBUDDY, 0, HwndParam(a));
  EXPECT_EQ(ws.SendMessage(a, TBM_GETBUDDY, 0), 0);
}

}  // namespace
}  // namespace scryva::ui
