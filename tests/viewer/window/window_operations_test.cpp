#include "viewer/window/window_operations.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tests/support/engine_scope.h"
#include "tests/viewer/support/viewer_fixture.h"
#include "viewer/host/drawing_target.h"
#include "viewer/session/drawing_target_scope.h"

namespace scryva::testing {
namespace {

constexpr int64_t kTwo40 = int64_t{1} << 40;

struct ScrollCase {
  const char* name;
  WideRect extent;
  WideRect visible;
  ScrollBarSettings expected;
};

TEST(ComputeScrollBarsTest, Table) {
  const ScrollCase cases[] = {
      {"from the extent's origin", {-500, 0, 0, 1000}, {-300, 0, -200, 100},
       {200, 300, 500, 0, 100, 1000, false, false}},
      {"whole extent visible", {0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 0, 0, 0, 0, true, true}},
      // 2^40 reduced by k = 513 on x; every value within 31 bits.
      {"2^40 wide", {0, 0, kTwo40, 100}, {kTwo40 / 2, 0, kTwo40 / 2 + 1000, 50},
       {static_cast<int32_t>(kTwo40 / 2 / 513), static_cast<int32_t>(kTwo40 / 2 / 513) + 1,
        static_cast<int32_t>(kTwo40 / 513), 0, 50, 100, false, false}},
      // k = 4,294,967,299: the rounding sum needs more than 64 bits.
      {"saturated", {0, 0, INT64_MAX, 100}, {0, 0, 1000, 100},
       {0, 1, 2147483646, 0, 0, 0, false, true}},
      // k would be 0 for an extent that ends before it starts: no bar, no division by 0.
      {"inverted", {100, 100, 0, 0}, {0, 0, 50, 50}, {0, 0, 0, 0, 0, 0, true, true}},
      {"saturated from the minimum", {INT64_MIN, 0, INT64_MAX, 10}, {0, 0, 10, 10},
       {2147483646, 2147483647, 2147483646, 0, 0, 0, false, true}},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScrollBarSettings s = ComputeScrollBars(c.extent, c.visible);
    EXPECT_EQ(s.horizontal_position, c.expected.horizontal_position);
    EXPECT_EQ(s.horizontal_end, c.expected.horizontal_end);
    EXPECT_EQ(s.horizontal_total, c.expected.horizontal_total);
    EXPECT_EQ(s.vertical_position, c.expected.vertical_position);
    EXPECT_EQ(s.vertical_end, c.expected.vertical_end);
    EXPECT_EQ(s.vertical_total, c.expected.vertical_total);
    EXPECT_EQ(s.no_horizontal_bar, c.expected.no_horizontal_bar);
    EXPECT_EQ(s.no_vertical_bar, c.expected.no_vertical_bar);
    for (int32_t v : {s.horizontal_position, s.horizontal_end, s.horizontal_total,
                      s.vertical_position, s.vertical_end, s.vertical_total}) {
      EXPECT_GE(v, 0);
    }
    if (!s.no_horizontal_bar) {
      EXPECT_GE(s.horizontal_end, s.horizontal_position + 1);
    }
  }
}

TEST(FormatPageNumberTextTest, FitsItsRoom) {
  EXPECT_EQ(FormatPageNumberText(5, 12, 64), u"5/12");
  EXPECT_EQ(FormatPageNumberText(2147483648, 2147483647, 64), u"2147483648/2147483647");
  // Room for the page and the separator but not the whole count: the count is cut.
  EXPECT_EQ(FormatPageNumberText(5, 1234, 5), u"5/12");
  // No room for the separator and one more unit: no separator.
  EXPECT_EQ(FormatPageNumberText(123, 45, 5), u"123");
  EXPECT_EQ(FormatPageNumberText(123456, 1, 4), u"123");
  EXPECT_EQ(FormatPageNumberText(1, 1, 0), u"");
}

char document_storage;

class WindowOperationsTest : public ViewerFixture {
 protected:
  void MakeWindows() {
    ViewerSession& s = Session();
    HostWindow* main = host_.CreateViewerWindow(nullptr, false);
    s.windows[kMainWindow] = main;
    main->SetRect({0, 26, 240, 294});
    s.windows[kToolbarStrip] = host_.CreateViewerWindow(main, false);
    s.windows[kBookmarkTree] = host_.CreateTreeWindow(main);
    s.windows[kDocumentWindow] = host_.CreateViewerWindow(main, true);
    s.windows[kPaneStrip] = host_.CreateViewerWindow(main, false);
    s.windows[kPaneToggleButton] = host_.CreateButtonWindow(s.windows[kPaneStrip]);
    s.windows[kPageNumberEdit] = host_.CreateEditWindow(s.windows[kToolbarStrip]);
    s.windows[kPaneStrip]->SetRect({0, 30, 240, 37});
    s.windows[kBookmarkTree]->SetRect({0, 37, 240, 120});
    s.windows[kDocumentWindow]->SetRect({0, 120, 240, 248});
    s.windows[kFocusWindow] = s.windows[kDocumentWindow];
  }
  void HaveDocument(int32_t pages) {
    Session().current_document.Reset(
        &Engine(), reinterpret_cast<ViewerDocument*>(&document_storage), nullptr);
    Session().page_count = pages;
  }
  ScriptedWindow& W(ViewerWindowSlot slot) { return *host_.Window(Session().Window(slot)); }
};

TEST_F(WindowOperationsTest, FullScreenRule) {
  const struct {
    bool pane_button;
    bool pane_shown;
    bool expect_host_call;
  } cases[] = {{true, false, true}, {true, true, true}, {false, false, true}, {false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pane_button << c.pane_shown);
    Create(c.pane_button ? 15 : 0);
    MakeWindows();
    Session().pane_shown = c.pane_shown;
    host_.log.clear();
    SetFullScreenState(Session(), true);
    EXPECT_TRUE(Session().full_screen);
    if (c.expect_host_call) {
      EXPECT_EQ(host_.log,
                (std::vector<std::string>{"SetFullScreen main 1", "Focus document"}));
      EXPECT_TRUE(W(kMainWindow).full_screen);
    } else {
      EXPECT_TRUE(host_.log.empty());
    }
    // The same request again changes nothing.
    host_.log.clear();
    SetFullScreenState(Session(), true);
    EXPECT_TRUE(host_.log.empty());
    SetFullScreenState(Session(), false);
    if (c.expect_host_call) {
      EXPECT_EQ(host_.log, std::vector<std::string>{"SetFullScreen main 0"});
    }
    Destroy();
  }
}

TEST_F(WindowOperationsTest, FullScreenErrorsAreDroppedAndTheRequestKept) {
  Create();
  MakeWindows();
  host_.operations_throw = ErrorRecord{"x", 7, 0};
  host_.throw_prefix = "SetFullScreen";
  SetFullScreenState(Session(), true);
  EXPECT_TRUE(Session().full_screen);
  host_.operations_throw.reset();
}

TEST_F(WindowOperationsTest, PageNumberWrittenOnceForEqualUpdates) {
  Create();
  MakeWindows();
  HaveDocument(12);
  RunInEngine(Engine(), [&] {
    UpdatePageNumberControl(Session(), 4, 0x10000);
    UpdatePageNumberControl(Session(), 4, 0x20000);
  });
  EXPECT_EQ(W(kPageNumberEdit).text, u"5/12");
  EXPECT_EQ(W(kPageNumberEdit).text_writes, 1);
  EXPECT_EQ(Session().current_zoom, 0x20000);
  Session().page_number_refresh_forced = true;
  RunInEngine(Engine(), [&] { UpdatePageNumberControl(Session(), 4, 0x20000); });
  EXPECT_EQ(W(kPageNumberEdit).text_writes, 2);
  EXPECT_FALSE(Session().page_number_refresh_forced);
}

TEST_F(WindowOperationsTest, PageNumberWithoutDocumentStaysPending) {
  Create();
  MakeWindows();
  Session().page_number_refresh_forced = true;
  RunInEngine(Engine(), [&] { UpdatePageNumberControl(Session(), 0, 1); });
  EXPECT_EQ(W(kPageNumberEdit).text_writes, 0);
  EXPECT_TRUE(Session().page_number_refresh_forced);
  EXPECT_EQ(Session().shown_page, 0);
  HaveDocument(3);
  RunInEngine(Engine(), [&] { UpdatePageNumberControl(Session(), 0, 1); });
  EXPECT_EQ(W(kPageNumberEdit).text, u"1/3");
}

TEST_F(WindowOperationsTest, RefitWithoutBookmarksPutsTheDocumentAtTheTop) {
  Create();
  MakeWindows();
  Session().pane_shown = true;
  RunInEngine(Engine(), [&] { RefitViewerWindows(Session()); });
  EXPECT_FALSE(Session().pane_shown);
  EXPECT_EQ(W(kPaneStrip).rect, (IntRect{0, 0, 240, 0}));
  EXPECT_EQ(W(kPaneToggleButton).rect, (IntRect{114, 0, 125, 0}));
  EXPECT_EQ(W(kBookmarkTree).rect, (IntRect{0, 0, 240, 0}));
  // 268 high, less the 20 of the toolbar.
  EXPECT_EQ(W(kDocumentWindow).rect, (IntRect{0, 0, 240, 248}));
}

TEST_F(WindowOperationsTest, RefitWithBookmarksShowsTheStrip) {
  host_.dpi = 192;
  Create();
  MakeWindows();
  ButtonImage image{&host_, nullptr, nullptr, 11, 12, 2};
  Session().Window(kPaneToggleButton)->SetViewerButtonImage(&image);
  Session().has_bookmarks = true;
  RunInEngine(Engine(), [&] { RefitViewerWindows(Session()); });
  EXPECT_EQ(W(kPaneStrip).rect, (IntRect{0, 0, 240, 14}));
  EXPECT_EQ(W(kPaneToggleButton).rect, (IntRect{109, 0, 131, 14}));
  EXPECT_EQ(W(kDocumentWindow).rect, (IntRect{0, 14, 240, 228}));
  // Nothing moves the second time.
  host_.log.clear();
  RunInEngine(Engine(), [&] { RefitViewerWindows(Session()); });
  EXPECT_EQ(host_.LogLines("SetRect").size(), 1u);  // the toggle button is always placed
}

TEST_F(WindowOperationsTest, ScrollBarsReachTheDocumentWindow) {
  Create();
  MakeWindows();
  RunInEngine(Engine(), [&] {
    UpdateScrollBars(Session(), {-500, 0, 0, 1000}, {-300, 0, -200, 100});
  });
  ASSERT_TRUE(W(kDocumentWindow).scroll_bars.has_value());
  EXPECT_EQ(W(kDocumentWindow).scroll_bars->horizontal_position, 200);
  EXPECT_EQ(W(kDocumentWindow).scroll_bars->horizontal_total, 500);
}

TEST_F(WindowOperationsTest, FocusEntries) {
  Create();
  MakeWindows();
  host_.log.clear();
  ViewerOnControlFocus(Context(), Session().Window(kPageNumberEdit));
  ViewerOnControlFocus(Context(), Session().Window(kDocumentWindow));
  ViewerRestoreFocus(Context());
  EXPECT_EQ(host_.log, (std::vector<std::string>{"SelectAllText edit", "Focus document"}));
}

TEST_F(WindowOperationsTest, NoWindowNoTargetNothingDrawn) {
  Create();
  MakeWindows();
  DestroyViewerWindows(Session());
  RunInEngine(Engine(), [&] {
    DrawingTargetScope scope(Session(), Session().Window(kDocumentWindow), 0);
    EXPECT_EQ(scope.Target(), nullptr);
    scope.End();
  });
}

TEST_F(WindowOperationsTest, DrawingTargetGoesBackWhenAnErrorUnwinds) {
  Create();
  MakeWindows();
  const auto error = TryRun(Engine(), [&] {
    DrawingTargetScope scope(Session(), Session().Window(kDocumentWindow), 0);
    EXPECT_NE(scope.Target(), nullptr);
    ThrowRuntimeError(Engine(), 2);
  });
  EXPECT_TRUE(error.has_value());
  EXPECT_EQ(W(kDocumentWindow).targets_out, 0);
}

// --- Owner-drawn buttons

class ButtonDrawingTest : public WindowOperationsTest {
 protected:
  // A 16 x 16 button: a blue face with a white arrow, or a dark one when pressed.
  OffscreenBitmap* ButtonFace(bool pressed) {
    OffscreenBitmap* b = host_.CreateOffscreenBitmap(16, 16);
    b->FillRect({0, 0, 16, 16}, pressed ? RgbColor{20, 40, 90} : RgbColor{70, 120, 220});
    for (int32_t i = 0; i < 5; ++i) b->FillRect({5 + i, 3 + i, 6 + i, 13 - i}, {255, 255, 255});
    return b;
  }
  // The pane toggle's 11 x 12 image: a grey strip with a black triangle pointing down in its
  // lower rows.
  OffscreenBitmap* PaneToggleImage() {
    OffscreenBitmap* b = host_.CreateOffscreenBitmap(11, 12);
    b->FillRect({0, 0, 11, 12}, {200, 200, 200});
    b->FillRect({0, 0, 11, 5}, {120, 180, 120});
    for (int32_t i = 0; i < 5; ++i) b->FillRect({1 + i, 6 + i, 10 - i, 7 + i}, {0, 0, 0});
    return b;
  }
  void Draw(HostWindow* window, int32_t state, const std::string& png) {
    host_.log.clear();
    EXPECT_EQ(ViewerDrawButton(Context(), window, state), 0);
    EXPECT_TRUE(host_.WritePng(window, ScreenPath(png)));
  }
};

TEST_F(ButtonDrawingTest, OrdinaryButtonNormalPressedAndScaled) {
  std::filesystem::create_directories(ScreenPath(""));
  Create();
  MakeWindows();
  HostWindow* button = host_.CreateButtonWindow(Session().Window(kToolbarStrip));
  Session().windows[kFirstToolbarButton] = button;
  ButtonImage& image = Session().button_images[1];
  image = {&host_, ButtonFace(false), ButtonFace(true), 16, 16, 1};
  button->SetViewerButtonImage(&image);
  button->SetRect({0, 0, 32, 32});

  Draw(button, 0, "button_normal.png");
  EXPECT_EQ(host_.LogLines("Target"), std::vector<std::string>{"Target.Copy 0,0 0,0,16,16"});
  EXPECT_EQ(host_.Window(button)->Framebuffer().ColorAt(0, 0).blue, 220);
  Draw(button, 1, "button_pressed.png");
  EXPECT_EQ(host_.Window(button)->Framebuffer().ColorAt(0, 0).blue, 90);
  image.scale = 2;
  Draw(button, 0, "button_scale2.png");
  EXPECT_EQ(host_.LogLines("Target"),
            std::vector<std::string>{"Target.StretchCopy 0,0,16,16 0,0,32,32"});
  EXPECT_EQ(host_.Window(button)->Framebuffer().ColorAt(31, 31).blue, 220);
  // Every target goes back.
  EXPECT_EQ(host_.LogLines("AcquireDrawingTarget"), std::vector<std::string>{"AcquireDrawingTarget button 1"});
  EXPECT_EQ(host_.Window(button)->targets_out, 0);
  // No pressed image: nothing drawn; no image record: nothing drawn.
  image.pressed = nullptr;
  host_.log.clear();
  ViewerDrawButton(Context(), button, 1);
  EXPECT_TRUE(host_.LogLines("Target").empty());
  button->SetViewerButtonImage(nullptr);
  host_.log.clear();
  ViewerDrawButton(Context(), button, 0);
  EXPECT_TRUE(host_.log.empty());
  button->SetViewerButtonImage(&image);
  image.pressed = host_.CreateOffscreenBitmap(1, 1);
}

TEST_F(ButtonDrawingTest, PaneToggleBothWaysAtScaleOneAndTwo) {
  std::filesystem::create_directories(ScreenPath(""));
  const struct {
    int32_t scale;
    bool shown;
    const char* drawn;
  } cases[] = {
      {1, true, "Target.Copy 0,0 0,0,11,12"},
      {1, false, "Target.Copy 0,5 0,0,11,7"},
      {2, true, "Target.StretchCopy 0,0,11,12 0,0,22,24"},
      {2, false, "Target.StretchCopy 0,5,11,12 0,0,22,14"},
  };
  Create();
  MakeWindows();
  HostWindow* toggle = Session().Window(kPaneToggleButton);
  ButtonImage& image = Session().button_images[0];
  image = {&host_, PaneToggleImage(), nullptr, 11, 12, 1};
  toggle->SetViewerButtonImage(&image);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawn);
    image.scale = c.scale;
    Session().pane_shown = c.shown;
    toggle->SetRect({0, 0, 11 * c.scale, 12 * c.scale});
    Draw(toggle, 0,
         "pane_toggle_s" + std::to_string(c.scale) + (c.shown ? "_shown.png" : "_hidden.png"));
    EXPECT_EQ(host_.LogLines("Target"), std::vector<std::string>{c.drawn});
  }
}

}  // namespace
}  // namespace scryva::testing
