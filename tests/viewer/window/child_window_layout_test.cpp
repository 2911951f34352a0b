// The viewer's windows in the main window on the scripted host: the pane split between its
// bounds, the document window between the pane strip and the toolbar, the toolbar's buttons
// around the page-number field at both screen densities, full screen, a document without
// bookmarks, the Smartphone arrangement whose pane hides the document, and client areas too
// small for the pane and the toolbar, down to 0 x 0.

#include "viewer/window/child_window_layout.h"

#include <gtest/gtest.h>

#include "tests/viewer/support/viewer_fixture.h"
#include "viewer/input/pen_input.h"
#include "viewer/session/host_calls.h"
#include "viewer/start/viewer_start.h"

namespace scryva::testing {
namespace {

// A document view that only records the sizes posted to it.
class SizeRecordingView final : public DocumentView {
 public:
  ViewMenuFacts MenuFacts() const override { return {}; }
  void ResizeWindow(int32_t width, int32_t height) override {
    ++resizes;
    last_width = width;
    last_height = height;
  }
  int32_t resizes = 0;
  int32_t last_width = -1;
  int32_t last_height = -1;
};

class ChildWindowLayoutTest : public ViewerFixture {
 protected:
  void Start(uint32_t flags = 15) {
    Create(flags);
    ASSERT_TRUE(ViewerOpenPath(Context(), nullptr));
    HostCallDestroyTimer(Engine(), Session().Host(), Session().start_timer);
    Session().has_bookmarks = true;
    Session().document_view.Reset(&Engine(), &view_, nullptr);
  }
  void TearDown() override {
    if (context_ != nullptr) Session().document_view.Reset();
  }
  // The pane shown in a 240 x 294 main window; answers the pane strip.
  HostWindow* StartWithPaneShown() {
    Start();
    Session().pane_shown = true;
    host_.Window(Session().Window(kMainWindow))->rect = {0, 0, 240, 294};
    LayoutChildWindows(Session(), 240, 294);
    return Session().Window(kPaneStrip);
  }
  IntRect RectOf(ViewerWindowSlot slot) { return host_.Window(Session().Window(slot))->rect; }
  bool Visible(ViewerWindowSlot slot) { return host_.Window(Session().Window(slot))->visible; }
  HostWindow* Button(int32_t later, int32_t index) {
    return Session().Window(
        static_cast<ViewerWindowSlot>((later ? kLaterToolbarButton : kFirstToolbarButton) + index));
  }

  SizeRecordingView view_;
};

void ExpectRect(const IntRect& got, const IntRect& want, const char* what) {
  EXPECT_EQ(got.x0, want.x0) << what;
  EXPECT_EQ(got.y0, want.y0) << what;
  EXPECT_EQ(got.x1, want.x1) << what;
  EXPECT_EQ(got.y1, want.y1) << what;
}

TEST_F(ChildWindowLayoutTest, ThePaneSplitsTheClientAreaBetweenItsBounds) {
  Start();
  Session().pane_shown = true;
  LayoutChildWindows(Session(), 240, 294);
  EXPECT_EQ(Session().pane_split_minimum, 36);
  EXPECT_EQ(Session().pane_split_maximum, 226);
  EXPECT_EQ(Session().pane_split_position, 131);
  ExpectRect(RectOf(kBookmarkTree), {0, 0, 240, 131}, "tree");
  ExpectRect(RectOf(kPaneStrip), {0, 131, 240, 143}, "pane strip");
  ExpectRect(RectOf(kDocumentWindow), {0, 143, 240, 274}, "document");
  ExpectRect(RectOf(kToolbarStrip), {0, 274, 240, 294}, "toolbar");
  EXPECT_TRUE(Visible(kBookmarkTree));
  EXPECT_EQ(view_.last_width, 240);
  EXPECT_EQ(view_.last_height, 131);

  // A split dragged past either bound comes back to it.
  Session().pane_split_position = 900;
  LayoutChildWindows(Session(), 240, 294);
  EXPECT_EQ(Session().pane_split_position, 226);
  ExpectRect(RectOf(kDocumentWindow), {0, 238, 240, 274}, "document at the maximum");
  Session().pane_split_position = 2;
  LayoutChildWindows(Session(), 240, 294);
  EXPECT_EQ(Session().pane_split_position, 36);
}

TEST_F(ChildWindowLayoutTest, ToolbarButtonsSitAroundThePageNumberField) {
  host_.dpi = 192;
  Start();
  ASSERT_EQ(Session().toolbar_height, 40);
  struct Case {
    int32_t width;
    int32_t size;  // 17 n
    int32_t top;   // twice the gap
    // Left edges: rotate, fit screen, first, previous, field, next, last, find, zoom out,
    // zoom in; and the field's width.
    int32_t lefts[10];
    int32_t field_width;
  };
  const Case cases[] = {
      // Narrow: n = 1 although the strip is 40 high; gap 11.
      {200, 17, 22, {22, 50, 26, 54, 82, 130, 158, 186, 133, 161}, 37},
      // Wide enough for n = 2: gap 2, the field at its widest, 102.
      {600, 34, 4, {4, 40, 177, 213, 249, 353, 389, 425, 526, 562}, 102},
      // n = 2 with the field narrowed to 3/16 of the strip.
      {400, 34, 4, {4, 40, 91, 127, 163, 240, 276, 312, 326, 362}, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    LayoutChildWindows(Session(), c.width, 300);
    HostWindow* in_order[10] = {Button(1, 2), Button(1, 3), Button(0, 0), Button(0, 1),
                                Session().Window(kPageNumberEdit), Button(1, 0), Button(1, 1),
                                Button(1, 4), Button(0, 2), Button(0, 3)};
    for (int i = 0; i < 10; ++i) {
      const IntRect r = host_.Window(in_order[i])->rect;
      EXPECT_EQ(r.x0, c.lefts[i]) << "window " << i;
      EXPECT_EQ(r.y0, c.top) << "window " << i;
      EXPECT_EQ(r.y1 - r.y0, c.size) << "window " << i;
      EXPECT_EQ(r.x1 - r.x0, i == 4 ? c.field_width : c.size) << "window " << i;
    }
    EXPECT_EQ(Button(0, 0)->ViewerButtonImage()->scale, c.size / 17);
  }
}

TEST_F(ChildWindowLayoutTest, FullScreenHidesTheTreeAndFlattensTheToolbar) {
  Start();
  Session().pane_shown = true;
  Session().full_screen = true;
  LayoutChildWindows(Session(), 240, 320);
  EXPECT_FALSE(Visible(kBookmarkTree));
  ExpectRect(RectOf(kToolbarStrip), {0, 320, 240, 320}, "toolbar");
  ExpectRect(RectOf(kDocumentWindow), {0, 0, 240, 320}, "document");
  ExpectRect(RectOf(kPaneStrip), {0, 0, 240, 0}, "pane strip");
}

TEST_F(ChildWindowLayoutTest, WithoutBookmarksThePaneStripHasNoHeight) {
  Start();
  Session().has_bookmarks = false;
  Session().pane_shown = true;
  LayoutChildWindows(Session(), 240, 294);
  ExpectRect(RectOf(kPaneStrip), {0, 0, 240, 0}, "pane strip");
  ExpectRect(RectOf(kDocumentWindow), {0, 0, 240, 274}, "document");
  EXPECT_FALSE(Visible(kBookmarkTree));
}

TEST_F(ChildWindowLayoutTest, ClosedPaneLeavesItsStripAboveTheDocument) {
  Start();
  LayoutChildWindows(Session(), 240, 294);
  ExpectRect(RectOf(kPaneStrip), {0, 0, 240, 7}, "pane strip");
  ExpectRect(RectOf(kDocumentWindow), {0, 7, 240, 274}, "document");
  // The toggle button is centred in the strip, 11 grip units wide.
  ExpectRect(RectOf(kPaneToggleButton), {114, 0, 125, 7}, "toggle");
}

TEST_F(ChildWindowLayoutTest, SmartphonePaneHidesTheDocumentAndPostsNoSize) {
  Start(11);  // no pane strip
  host_.Window(Session().Window(kMainWindow))->rect = {0, 0, 240, 294};
  const int32_t resizes_before = view_.resizes;
  ToggleBookmarkPane(Session());
  EXPECT_TRUE(Session().pane_shown);
  EXPECT_FALSE(Visible(kDocumentWindow));
  EXPECT_FALSE(Visible(kToolbarStrip));
  EXPECT_TRUE(Visible(kBookmarkTree));
  ExpectRect(RectOf(kBookmarkTree), {0, 0, 240, 294}, "tree");
  EXPECT_EQ(view_.resizes, resizes_before);
  EXPECT_EQ(Session().Window(kFocusWindow), Session().Window(kBookmarkTree));
  EXPECT_EQ(host_.menu_bar_id, 104);
  // And back: the document window shows and takes the focus again, with the main menu.
  ToggleBookmarkPane(Session());
  EXPECT_TRUE(Visible(kDocumentWindow));
  EXPECT_EQ(Session().Window(kFocusWindow), Session().Window(kDocumentWindow));
  EXPECT_EQ(host_.menu_bar_id, 102);
  EXPECT_TRUE(Visible(kToolbarStrip));
  EXPECT_GT(view_.resizes, resizes_before);
}

TEST_F(ChildWindowLayoutTest, NoWindowGetsANegativeSizeHoweverSmallTheClientArea) {
  Start();
  Session().pane_shown = true;
  const int32_t sizes[][2] = {{240, 40}, {100, 80}, {30, 10}, {0, 0}, {-5, -7}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size[0] << " x " << size[1]);
    LayoutChildWindows(Session(), size[0], size[1]);
    for (ViewerWindowSlot slot : {kBookmarkTree, kPaneStrip, kDocumentWindow, kToolbarStrip}) {
      const IntRect r = RectOf(slot);
      EXPECT_GE(r.x1 - r.x0, 0) << slot;
      EXPECT_GE(r.y1 - r.y0, 0) << slot;
    }
    EXPECT_GE(view_.last_width, 0);
    EXPECT_GE(view_.last_height, 0);
  }
}

TEST_F(ChildWindowLayoutTest, TheSplitterFollowsThePen) {
  HostWindow* strip = StartWithPaneShown();
  ViewerPenDown(Context(), 50, 3, strip);
  ViewerPenMove(Context(), 50, 8, strip);
  ViewerPenMove(Context(), 50, 8, strip);
  ViewerPenMove(Context(), 50, 13, strip);
  EXPECT_EQ(Session().pane_split_position, 141);
  EXPECT_EQ(RectOf(kDocumentWindow).y0, 153);
  ViewerPenUp(Context(), 50, 13, strip);
  ViewerPenMove(Context(), 50, 40, strip);
  EXPECT_EQ(Session().pane_split_position, 141);
}

TEST_F(ChildWindowLayoutTest, LosingTheCaptureEndsASplitterDrag) {
  HostWindow* strip = StartWithPaneShown();
  ViewerPenDown(Context(), 50, 3, strip);
  ViewerCaptureLost(Context());
  // The pen is up now: moving over the strip must not shift the split.
  ViewerPenMove(Context(), 50, 60, strip);
  EXPECT_EQ(Session().pane_split_position, 131);
  EXPECT_FALSE(Session().pane_splitter_drag);
}

TEST_F(ChildWindowLayoutTest, ResizeLaysOutOnlyForTheMainWindow) {
  Start();
  EXPECT_EQ(ViewerResize(Context(), Session().Window(kDocumentWindow), 100, 100), 0);
  EXPECT_EQ(ViewerResize(Context(), Session().Window(kMainWindow), 200, 250), 1);
  ExpectRect(RectOf(kToolbarStrip), {0, 230, 200, 250}, "toolbar");
}

}  // namespace
}  // namespace scryva::testing
