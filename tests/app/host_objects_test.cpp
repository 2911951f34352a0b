// The host's windows, bitmaps, timers, usable screen and full screen, as the viewer uses them.
#include <gtest/gtest.h>

#include <string>

#include "app/app_host_window.h"
#include "app/app_viewer_host.h"
#include "app/edit_window.h"
#include "app/section_bitmap.h"
#include "app/window_timer.h"
#include "platform/ui/shell/full_screen.h"
#include "platform/ui/shell/input_panel.h"
#include "platform/ui/shell/menu_bar.h"
#include "tests/app/app_device.h"
#include "viewer/host/drawing_target.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;

AppHostWindow* Object(ShellState& state, ViewerWindowSlot slot) {
  return static_cast<AppHostWindow*>(state.context->Session().Window(slot));
}

TEST(SectionStride, RowsAreWholeWordsOfTheScreensDepth) {
  const struct {
    int bits;
    int32_t width;
    int32_t stride;
    int32_t format;
  } cases[] = {{24, 5, 16, 3}, {16, 5, 12, 1}, {32, 5, 20, 4}, {16, 1, 4, 1},
               {24, 1, 4, 3},  {16, 2, 4, 1},  {24, 4, 12, 3}, {8, 3, 8, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SectionStride(c.bits, c.width), c.stride) << c.bits << " " << c.width;
    EXPECT_EQ(SectionFormat(c.bits), c.format) << c.bits;
  }
}

TEST(EditFontHeight, IsTwelveSeventeenthsTruncated) {
  EXPECT_EQ(EditFontHeight(17), 12);
  EXPECT_EQ(EditFontHeight(16), 11);
  EXPECT_EQ(EditFontHeight(34), 24);
  EXPECT_EQ(EditFontHeight(1), 0);
  EXPECT_EQ(EditFontHeight(0), 0);
}

TEST(HostObjects, BitmapsHaveTheScreensFormatAndAnEmptyOneStillHasPixels) {
  for (const int bits : {16, 24, 32}) {
    ui::HeadlessWorld world;
    AppDevice device(world, Device::kPocketPC, 1, bits, false);
    device.Step([bits](ShellState& state) {
      ViewerHost& host = *state.host;
      OffscreenBitmap* empty = host.CreateOffscreenBitmap(0, 0);
      ASSERT_NE(empty, nullptr);
      EXPECT_EQ(empty->Pixels()->width, 0);
      EXPECT_EQ(empty->Pixels()->height, 0);
      EXPECT_NE(empty->Pixels()->rows, nullptr);
      EXPECT_EQ(empty->Pixels()->format, SectionFormat(bits));
      host.DestroyOffscreenBitmap(empty);

      OffscreenBitmap* a = host.CreateOffscreenBitmap(5, 3);
      OffscreenBitmap* b = host.CreateOffscreenBitmap(5, 3);
      ASSERT_NE(a, nullptr);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(a->Pixels()->stride, SectionStride(bits, 5));
      a->FillRect({0, 0, 5, 3}, {255, 255, 255});
      a->FillRect({1, 1, 2, 2}, {255, 0, 0});
      b->FillRect({0, 0, 5, 3}, {0, 0, 255});
      b->CopyFrom(*a, 1, 1, {3, 0, 4, 1});
      auto* section = static_cast<SectionBitmap*>(b);
      ui::Gdi& gdi = state.system.Graphics();
      EXPECT_EQ(gdi.GetPixel(section->Context(), 3, 0), ui::Rgb(255, 0, 0));
      EXPECT_EQ(gdi.GetPixel(section->Context(), 2, 0), ui::Rgb(0, 0, 255));
      // Scrolling moves the rows and keeps the uncovered ones as they were.
      b->Scroll(0, 1);
      EXPECT_EQ(gdi.GetPixel(section->Context(), 3, 1), ui::Rgb(255, 0, 0));
      EXPECT_EQ(gdi.GetPixel(section->Context(), 3, 0), ui::Rgb(255, 0, 0));
      host.DestroyOffscreenBitmap(a);
      host.DestroyOffscreenBitmap(b);
      host.DestroyOffscreenBitmap(nullptr);
    });
    device.Run();
  }
}

TEST(HostObjects, RectanglesExcludeTheBorderAndASetOfTheSameChangesNothing) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  device.Step([](ShellState& state) {
    AppHostWindow* document = Object(state, kDocumentWindow);
    ASSERT_NE(state.system.GetStyle(document->Handle()) & ui::WS_BORDER, 0u);
    document->SetRect({10, 20, 110, 220});
    EXPECT_EQ(document->GetRect(), (IntRect{10, 20, 110, 220}));
    ui::Rect outer;
    state.system.GetWindowRect(document->Handle(), outer);
    const ui::Rect main = [&] {
      ui::Rect r;
      state.system.GetWindowRect(Object(state, kMainWindow)->Handle(), r);
      return r;
    }();
    EXPECT_EQ(outer, (ui::Rect{main.left + 9, main.top + 19, main.left + 111, main.top + 221}));
    for (int i = 0; i < 3; ++i) document->SetRect(document->GetRect());
    EXPECT_EQ(document->GetRect(), (IntRect{10, 20, 110, 220}));
    // A window's text of 199 units is read whole.
    const std::u16string long_text(199, u'x');
    AppHostWindow* main_object = Object(state, kMainWindow);
    main_object->SetText(long_text.c_str());
    EXPECT_EQ(std::u16string(main_object->GetText()), long_text);
    main_object->SetText(u"");
    EXPECT_EQ(std::u16string(main_object->GetText()), u"");
  });
  device.Run();
}

TEST(HostObjects, ANewTopLevelWindowKeepsItsTitleUntilOneIsApplied) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  device.Step([](ShellState& state) {
    AppViewerHost host(state);
    HostWindow* window = host.CreateViewerWindow(nullptr, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(std::u16string(window->GetText()), u"Orvex Scryva");
    EXPECT_TRUE(ui::SHFindMenuBar(state.shell, static_cast<AppHostWindow*>(window)->Handle()));
    host.DestroyWindow(window);
    // The program's own main window got the product name when the viewer applied it.
    EXPECT_EQ(std::u16string(Object(state, kMainWindow)->GetText()), u"Orvex Scryva Nove");
  });
  device.Run();
}

// The soft-key bar covers the bottom of the work area on both handhelds.
TEST(HostObjects, TheUsableScreenLeavesOutThePanelAndTheBar) {
  for (const Device kind : {Device::kPocketPC, Device::kSmartphone}) {
    ui::HeadlessWorld world;
    AppDevice device(world, kind, 1, 16, false);
    device.Step([](ShellState& state) {
      ViewerHost& host = *state.host;
      ui::Rect work;
      ui::SystemParametersInfo(state.shell, ui::SPI_GETWORKAREA, 0, &work);
      const int32_t bar = state.menu_bar_height;
      EXPECT_GT(state.menu_bar_height, 0);
      EXPECT_EQ(host.GetUsableScreenRect(),
                (IntRect{work.left, work.top, work.right, work.bottom - bar}));
      ui::SetInputPanel(state.shell, true);
      const ui::Rect panel = ui::InputPanelRect(state.shell);
      EXPECT_EQ(host.GetUsableScreenRect(),
                (IntRect{work.left, work.top, work.right,
                         work.bottom - bar - (panel.bottom - panel.top)}));
      ui::SetInputPanel(state.shell, false);
    });
    device.Run();
  }
}

TEST(HostObjects, ATimerMayEndItselfAndItsWindowNeverCloses) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  struct Ticks {
    ViewerHost* host = nullptr;
    HostTimer* timer = nullptr;
    int count = 0;
  };
  static Ticks ticks;
  ticks = {};
  device.Step([](ShellState& state) {
    ticks.host = state.host;
    ticks.timer = state.host->CreateTimer(200, &ticks, [](void* data) {
      auto* t = static_cast<Ticks*>(data);
      ++t->count;
      // The start timer ends itself from its own tick.
      t->host->DestroyTimer(t->timer);
    });
    ASSERT_NE(ticks.timer, nullptr);
    const ui::Hwnd window = static_cast<WindowTimer*>(ticks.timer)->Window();
    state.system.SendMessage(window, ui::WM_CLOSE);
    EXPECT_TRUE(state.system.IsWindow(window));
  });
  device.Script("wait 1000\n");
  device.Run();
  EXPECT_EQ(ticks.count, 1);
  EXPECT_EQ(device.System().AllocatedTimerCount(), 0u);
}

TEST(FullScreen, TwoSuspendsNeedTwoResumesAndAnUnmatchedResumeStopsAtZero) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  device.Step([](ShellState& state) {
    ViewerHost& host = *state.host;
    AppHostWindow* main = Object(state, kMainWindow);
    main->SetFullScreen(true);
    EXPECT_EQ(main->FullScreenState(), kFullScreenOn);
    host.SuspendFullScreen(false);
    host.SuspendFullScreen(false);
    host.SuspendFullScreen(true);  // kept: ignored
    EXPECT_EQ(main->FullScreenState(), kFullScreenSuspended);
    host.ResumeFullScreen(false);
    EXPECT_EQ(main->FullScreenState(), kFullScreenSuspended);
    main->ResumeFullScreen();  // a key press while one busy period is still on
    EXPECT_EQ(main->FullScreenState(), kFullScreenSuspended);
    host.ResumeFullScreen(false);
    EXPECT_EQ(main->FullScreenState(), kFullScreenOn);
    // A busy period begun with keep and ended without it: the count stays at 0 and full
    // screen still comes back.
    host.ResumeFullScreen(false);
    EXPECT_EQ(state.suspension_count, 0);
    main->SuspendFullScreen();
    main->ResumeFullScreen();
    EXPECT_EQ(main->FullScreenState(), kFullScreenOn);
    main->SetFullScreen(false);
    EXPECT_EQ(main->FullScreenState(), kFullScreenOff);
    EXPECT_EQ(state.full_screen_window, nullptr);
  });
  device.Run();
}

TEST(FullScreen, TheThreeLayoutsOfTheMainWindowAndItsBar) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, false);
  device.Step([](ShellState& state) {
    AppHostWindow* main = Object(state, kMainWindow);
    const int32_t bar_height = state.menu_bar_height;
    auto rect_of = [&](ui::Hwnd window) {
      ui::Rect r;
      state.system.GetWindowRect(window, r);
      return r;
    };
    auto bar = [&] { return rect_of(ui::SHFindMenuBar(state.shell, main->Handle())); };
    ui::Rect work;
    ui::SystemParametersInfo(state.shell, ui::SPI_GETWORKAREA, 0, &work);
    // Normal: the work area down to the bar, the bar at the bottom.
    EXPECT_EQ(rect_of(main->Handle()), (ui::Rect{0, work.top, 240, 320 - bar_height}));
    EXPECT_EQ(bar(), (ui::Rect{0, 320 - bar_height, 240, 320}));
    // Full: the whole screen, the bar below it.
    main->SetFullScreen(true);
    EXPECT_EQ(rect_of(main->Handle()), (ui::Rect{0, 0, 240, 320}));
    EXPECT_EQ(bar(), (ui::Rect{0, 320, 240, 320 + bar_height}));
    EXPECT_FALSE(state.system.IsWindowVisible(state.shell.title_strip));
    // Suspended: the window stays, the bar comes back and so does the strip.
    main->SuspendFullScreen();
    EXPECT_EQ(rect_of(main->Handle()), (ui::Rect{0, 0, 240, 320}));
    EXPECT_EQ(bar(), (ui::Rect{0, 320 - bar_height, 240, 320}));
    EXPECT_TRUE(state.system.IsWindowVisible(state.shell.title_strip));
    main->SetFullScreen(false);
    EXPECT_EQ(rect_of(main->Handle()), (ui::Rect{0, work.top, 240, 320 - bar_height}));
    // With the input panel up the window ends at the panel.
    ui::SetInputPanel(state.shell, true);
    EXPECT_EQ(rect_of(main->Handle()).bottom, ui::InputPanelRect(state.shell).top);
    ui::SetInputPanel(state.shell, false);
  });
  device.Run();
}

}  // namespace
}  // namespace scryva::app
