// Screens of every control normal, focused or pressed, and disabled, at 96 and 192 dpi. The
// PNGs go to the build tree's screens/ folder for a look.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/ui/controls/control_panel.h"

namespace scryva::ui {
namespace {

using namespace testing;

std::u16string LongText(size_t units) {
  std::u16string text;
  while (text.size() < units) text += u"Scryva reads documents on small screens. ";
  text.resize(units);
  return text;
}

int InkIn(const Dib& screen, const Rect& r, ColorRef background) {
  int ink = 0;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    for (int32_t x = r.left; x < r.right; ++x) ink += screen.GetPixel(x, y) != background;
  }
  return ink;
}

class ControlScreensTest : public ::testing::TestWithParam<int> {};

TEST_P(ControlScreensTest, NormalFocusedPressedAndDisabled) {
  platform::FontService fonts;
  if (!fonts.HasFaces()) GTEST_SKIP() << "the font packages are not installed";
  const int dpi = GetParam();
  const int32_t s = dpi / 96;
  HeadlessWorld world;
  HeadlessDevice device(world, ScreenInfo{240 * s, 320 * s, dpi, 32}, 1, &fonts);
  WindowSystem& ws = device.System();
  PanelLog log;
  ControlPanel panel(ws, log);
  const std::u16string about = LongText(600);
  ws.SetWindowText(panel.Get(kAbout), about);
  const std::string suffix = "-" + std::to_string(dpi);
  device.Backend().AddScript("shot controls-normal" + suffix);
  device.RunUntilIdle();
  const Dib& screen = ws.Screen();
  // Every control put ink on its own area.
  for (const PanelId id : {kLabel, kPush, kOwner, kCheck, kEdit, kPassword, kNumber, kTrack,
                           kLowBuddy, kHighBuddy, kAbout}) {
    Rect r;
    ws.GetWindowRect(panel.Get(id), r);
    EXPECT_GT(InkIn(screen, r, Rgb(0xFF, 0xFF, 0xFF)), 10 * s) << id;
  }
  // The static wrapped onto a second line.
  Rect label;
  ws.GetWindowRect(panel.Get(kLabel), label);
  EXPECT_GT(InkIn(screen, {label.left, label.top + 15 * s, label.right, label.bottom},
                  Rgb(0xFF, 0xFF, 0xFF)),
            10 * s);

  // Focused edit with a selection, the check box checked, the push button held.
  ws.SetFocus(panel.Get(kEdit));
  ws.SendMessage(panel.Get(kEdit), EM_SETSEL, 0, 6);
  ws.SendMessage(panel.Get(kCheck), BM_SETCHECK, BST_CHECKED, 0);
  ws.SendMessage(panel.Get(kPush), BM_SETSTATE, 1, 0);
  ws.SendMessage(panel.Get(kAbout), EM_SETSEL, 600, 600);
  ws.SendMessage(panel.Get(kAbout), EM_SCROLLCARET, 0, 0);
  device.Backend().AddScript("shot controls-focused" + suffix);
  device.RunUntilIdle();
  EXPECT_GT(ws.SendMessage(panel.Get(kAbout), EM_GETFIRSTVISIBLELINE), 0);

  for (const PanelId id :
       {kLabel, kPush, kOwner, kCheck, kEdit, kPassword, kNumber, kTrack, kAbout})
    ws.EnableWindow(panel.Get(id), false);
  device.Backend().AddScript("shot controls-disabled" + suffix);
  device.RunUntilIdle();
  EXPECT_TRUE(device.Stuck().empty());
}

INSTANTIATE_TEST_SUITE_P(Dpi, ControlScreensTest, ::testing::Values(96, 192));

}  // namespace
}  // namespace scryva::ui
