// Taps, drags and keys on the controls, and the messages their parent gets for them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/ui/controls/control_panel.h"

namespace scryva::ui {
namespace {

using testing::ControlPanel;
using testing::PanelLog;

using PanelStep = std::function<void(WindowSystem&, ControlPanel&)>;

struct InputCase {
  const char* name;
  std::vector<PanelStep> steps;  // each taken when the loop has nothing left to do
  std::vector<std::string> expected;
  std::function<void(WindowSystem&, ControlPanel&)> check;
};

void Down(WindowSystem& ws, Point p) { ws.InjectPen(WindowSystem::PenAction::kDown, p); }
void Move(WindowSystem& ws, Point p) { ws.InjectPen(WindowSystem::PenAction::kMove, p); }
void Up(WindowSystem& ws, Point p) { ws.InjectPen(WindowSystem::PenAction::kUp, p); }
void Key(WindowSystem& ws, uint32_t key) {
  ws.InjectKey(key, true, false);
  ws.InjectKey(key, false, false);
}

// The thumb's centre for a position of the panel's trackbar (range 0 to 10).
Point Thumb(WindowSystem& ws, const ControlPanel& panel, int pos) {
  Rect r;
  ws.GetWindowRect(panel.Get(testing::kTrack), r);
  const int32_t start = 8 * panel.Scale();
  return {r.left + start + (r.Width() - 2 * start) * pos / 10, (r.top + r.bottom) / 2};
}

std::vector<InputCase> Cases() {
  using namespace testing;
  std::vector<InputCase> cases;
  cases.push_back(
      {"push tap",
       {[](WindowSystem& ws, ControlPanel& p) {
         Down(ws, p.Centre(kPush));
         Up(ws, p.Centre(kPush));
       }},
       {"command 101 0"},
       [](WindowSystem& ws, ControlPanel& p) { EXPECT_EQ(ws.GetFocus(), p.Get(kPush)); }});
  cases.push_back({"push released outside",
                   {[](WindowSystem& ws, ControlPanel& p) {
                     Down(ws, p.Centre(kPush));
                     Move(ws, p.At(60, 120));
                     Up(ws, p.At(60, 120));
                   }},
                   {},
                   nullptr});
  cases.push_back({"owner-drawn press and release outside",
                   {[](WindowSystem& ws, ControlPanel& p) { Down(ws, p.Centre(kOwner)); },
                    [](WindowSystem& ws, ControlPanel& p) {
                      Move(ws, p.At(180, 150));
                      Up(ws, p.At(180, 150));
                    }},
                   {},
                   nullptr});
  cases.push_back({"check box taps",
                   {[](WindowSystem& ws, ControlPanel& p) {
                      Down(ws, p.Centre(kCheck));
                      Up(ws, p.Centre(kCheck));
                    },
                    [](WindowSystem& ws, ControlPanel& p) {
                      EXPECT_EQ(ws.SendMessage(p.Get(kCheck), BM_GETCHECK), 1);
                      Down(ws, p.Centre(kCheck));
                      Up(ws, p.Centre(kCheck));
                    }},
                   {"command 103 0", "command 103 0"},
                   [](WindowSystem& ws, ControlPanel& p) {
                     EXPECT_EQ(ws.SendMessage(p.Get(kCheck), BM_GETCHECK), 0);
                   }});
  cases.push_back({"trackbar Right then End",
                   {[](WindowSystem& ws, ControlPanel& p) {
                      ws.SetFocus(p.Get(kTrack));
                      Key(ws, VK_RIGHT);
                    },
                    [](WindowSystem& ws, ControlPanel& p) {
                      EXPECT_EQ(ws.SendMessage(p.Get(kTrack), TBM_GETPOS), 4);
                      Key(ws, VK_END);
                    }},
                   {"hscroll 1 0", "hscroll 8 0", "hscroll 7 0", "hscroll 8 0"},
                   [](WindowSystem& ws, ControlPanel& p) {
                     EXPECT_EQ(ws.SendMessage(p.Get(kTrack), TBM_GETPOS), 10);
                   }});
  cases.push_back({"trackbar Left at the minimum stays",
                   {[](WindowSystem& ws, ControlPanel& p) {
                     ws.SendMessage(p.Get(kTrack), TBM_SETPOS, 1, 0);
                     ws.SetFocus(p.Get(kTrack));
                     Key(ws, VK_LEFT);
                     Key(ws, VK_HOME);
                   }},
                   {"hscroll 0 0", "hscroll 8 0", "hscroll 6 0", "hscroll 8 0"},
                   [](WindowSystem& ws, ControlPanel& p) {
                     EXPECT_EQ(ws.SendMessage(p.Get(kTrack), TBM_GETPOS), 0);
                   }});
  cases.push_back({"trackbar thumb drag",
                   {[](WindowSystem& ws, ControlPanel& p) {
                     Down(ws, Thumb(ws, p, 3));
                     Move(ws, Thumb(ws, p, 5));
                     Move(ws, Thumb(ws, p, 8));
                     Up(ws, Thumb(ws, p, 8));
                   }},
                   {"hscroll 5 5", "hscroll 5 8", "hscroll 4 8", "hscroll 8 0"},
                   [](WindowSystem& ws, ControlPanel& p) {
                     EXPECT_EQ(ws.SendMessage(p.Get(kTrack), TBM_GETPOS), 8);
                     EXPECT_EQ(ws.GetFocus(), p.Get(kTrack));
                   }});
  cases.push_back({"trackbar tap beside the thumb pages",
                   {[](WindowSystem& ws, ControlPanel& p) {
                     ws.SendMessage(p.Get(kTrack), TBM_SETPAGESIZE, 0, 2);
                     Down(ws, Thumb(ws, p, 9));
                     Up(ws, Thumb(ws, p, 9));
                   }},
                   {"hscroll 3 0", "hscroll 8 0"},
                   [](WindowSystem& ws, ControlPanel& p) {
                     EXPECT_EQ(ws.SendMessage(p.Get(kTrack), TBM_GETPOS), 5);
                   }});
  cases.push_back({"edit focus moves notify",
                   {[](WindowSystem& ws, ControlPanel& p) {
                      Down(ws, p.Centre(kEdit));
                      Up(ws, p.Centre(kEdit));
                    },
                    [](WindowSystem& ws, ControlPanel& p) {
                      Down(ws, p.Centre(kNumber));
                      Up(ws, p.Centre(kNumber));
                    }},
                   {"command 104 256", "command 104 512", "command 106 256"},
                   nullptr});
  return cases;
}

TEST(ControlInputTest, EachInputGivesTheParentItsMessages) {
  platform::FontService fonts;
  for (const InputCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    HeadlessWorld world;
    testing::HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32}, 1, &fonts);
    WindowSystem& ws = device.System();
    PanelLog log;
    ControlPanel panel(ws, log);
    device.RunUntilIdle();
    log.lines.clear();
    for (const PanelStep& step : c.steps) {
      step(ws, panel);
      device.RunUntilIdle();
    }
    EXPECT_EQ(log.lines, c.expected);
    if (c.check) c.check(ws, panel);
    EXPECT_TRUE(device.Stuck().empty());
  }
}

TEST(ControlInputTest, OwnerDrawnButtonDrawsPressedOnlyWhileHeld) {
  platform::FontService fonts;
  HeadlessWorld world;
  testing::HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32}, 1, &fonts);
  WindowSystem& ws = device.System();
  PanelLog log;
  ControlPanel panel(ws, log);
  device.RunUntilIdle();
  ASSERT_FALSE(log.owner_states.empty());
  EXPECT_EQ(log.owner_states.back() & ODS_SELECTED, 0u);
  log.owner_states.clear();
  Down(ws, panel.Centre(testing::kOwner));
  device.RunUntilIdle();
  ASSERT_FALSE(log.owner_states.empty());
  EXPECT_EQ(log.owner_states.back(), ODS_SELECTED | ODS_FOCUS);
  // The parent draws through the button's own clipped context: the pixel beside it is untouched.
  Rect r;
  ws.GetWindowRect(panel.Get(testing::kOwner), r);
  EXPECT_EQ(ws.Screen().GetPixel(r.left + 3, r.top + 3), Rgb(0x20, 0x80, 0x20));
  EXPECT_NE(ws.Screen().GetPixel(r.left - 1, r.top + 3), Rgb(0x20, 0x80, 0x20));
  Move(ws, {r.left - 20, r.bottom + 30});
  device.RunUntilIdle();
  EXPECT_EQ(log.owner_states.back(), static_cast<uint32_t>(ODS_FOCUS));
  Up(ws, {r.left - 20, r.bottom + 30});
  device.RunUntilIdle();
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(ws.GetCapture());
}

TEST(ControlInputTest, ParentMayDestroyTheControlInsideItsNotification) {
  platform::FontService fonts;
  HeadlessWorld world;
  testing::HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32}, 1, &fonts);
  WindowSystem& ws = device.System();
  PanelLog log;
  ControlPanel panel(ws, log);
  device.RunUntilIdle();
  log.destroy_on_notify = true;
  const size_t before = ws.LiveWindowCount();
  for (const testing::PanelId id : {testing::kPush, testing::kCheck, testing::kEdit}) {
    Down(ws, panel.Centre(id));
    Up(ws, panel.Centre(id));
    device.RunUntilIdle();
  }
  ws.SetFocus(panel.Get(testing::kTrack));
  Key(ws, VK_RIGHT);
  device.RunUntilIdle();
  EXPECT_EQ(ws.LiveWindowCount(), before - 4);
  EXPECT_EQ(ws.AllocatedWindowCount(), ws.LiveWindowCount());
}

}  // namespace
}  // namespace scryva::ui
