// The keys and toolbar buttons through the viewer's key entries on the scripted host: an
// arrow scrolls one line and renders ahead only that way, by an inch and a half of the
// screen's density (truncated); keys from another window do nothing; the keypad takes its nine
// characters and no other; Find Next without a document view does nothing; the Find button
// during a search opens nothing but gives the focus back; each toolbar button does what its
// picture says (fit width and fit screen at the strip's left, no rotation on the strip).

#include "viewer/input/key_input.h"

#include <gtest/gtest.h>

#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/commands/arrow_steps.h"
#include "viewer/view/view_scrolling.h"

namespace scryva::testing {
namespace {

class KeyInputTest : public CommandViewTest {
 protected:
  void Key(ViewerKeyId key, HostWindow* from) {
    ViewerKey(Context(), from, key);
    Settle();
  }
  HostWindow* FindButton() { return Session().Window(static_cast<ViewerWindowSlot>(kLaterToolbarButton + 4)); }
};

TEST_F(KeyInputTest, ArrowsScrollALineAndRenderAheadOnlyThatWay) {
  struct Case {
    int32_t dpi;
    ViewerKeyId key;
    LookAheadMargins margins;
    int64_t dx;
    int64_t dy;
  };
  const Case cases[] = {
      {96, ViewerKeyId::kDown, {0, 0, 0, 144}, 0, 48},
      {96, ViewerKeyId::kLeft, {144, 0, 0, 0}, -48, 0},
      {96, ViewerKeyId::kRight, {0, 0, 144, 0}, 48, 0},
      {96, ViewerKeyId::kUp, {0, 144, 0, 0}, 0, -48},
      // An odd density: 196, not 197.
      {131, ViewerKeyId::kDown, {0, 0, 0, 196}, 0, 65},
  };
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, 3 * kFixedOne);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    host_.dpi = c.dpi;
    MoveTo(1, 200, 200);
    // Something else rendered ahead before: the step leaves only its own side.
    State().render_jobs.margins = {1, 2, 3, 4};
    const WideRect before = Layout().view_rect;
    Key(c.key, Window());
    const LookAheadMargins& m = State().render_jobs.margins;
    EXPECT_EQ(m.left, c.margins.left);
    EXPECT_EQ(m.top, c.margins.top);
    EXPECT_EQ(m.right, c.margins.right);
    EXPECT_EQ(m.bottom, c.margins.bottom);
    EXPECT_EQ(Layout().view_rect.x0 - before.x0, c.dx);
    EXPECT_EQ(Layout().view_rect.y0 - before.y0, c.dy);
  }
  EXPECT_EQ(ArrowStepLookAhead(131), 196);
}

TEST_F(KeyInputTest, KeysFromAnotherWindowDoNothing) {
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, 3 * kFixedOne);
  MoveTo(1, 200, 200);
  const WideRect before = Layout().view_rect;
  for (ViewerKeyId key : {ViewerKeyId::kDown, ViewerKeyId::kEnd, ViewerKeyId::kLineDown,
                          ViewerKeyId::kPageDown}) {
    Key(key, Session().Window(kBookmarkTree));
  }
  EXPECT_EQ(Layout().view_rect, before);
  // No window (a soft key) counts as the document's.
  Key(ViewerKeyId::kEnd, nullptr);
  EXPECT_EQ(Layout().current_page, 2);
}

TEST_F(KeyInputTest, TheKeypadTakesItsNineCharactersOnly) {
  Show(Pages(3), kLayoutSinglePage, kZoomExplicit, kFixedOne);
  for (uint32_t c : {'5', '#', '0', 'a'}) EXPECT_EQ(ViewerCharKey(Context(), c), 0) << c;
  const Fixed scale = Layout().scale;
  EXPECT_EQ(ViewerCharKey(Context(), '1'), 1);
  Settle();
  EXPECT_GT(Layout().scale, scale);
  EXPECT_EQ(ViewerCharKey(Context(), '6'), 1);
  Settle();
  EXPECT_EQ(Layout().current_page, 1);
}

TEST_F(KeyInputTest, FindNextWithoutADocumentViewIsIgnored) {
  Close();
  static int searches = 0;
  searches = 0;
  Session().start_text_search = [](ViewerSession&) { ++searches; };
  Session().search_string = u"word";
  EXPECT_EQ(ViewerCharKey(Context(), '*'), 1);
  EXPECT_EQ(searches, 0);
}

TEST_F(KeyInputTest, TheFindButtonDuringASearchOpensNothingButRestoresTheFocus) {
  Show(Pages(2));
  Session().search_mode = true;
  const size_t focus_before = host_.LogLines("Focus").size();
  ViewerControlCommand(Context(), FindButton());
  EXPECT_TRUE(host_.dialogs.empty());
  EXPECT_EQ(host_.LogLines("Focus").size(), focus_before + 1);
  Session().search_mode = false;
}

TEST_F(KeyInputTest, EachToolbarButtonDoesItsOwnCommand) {
  struct Case {
    int32_t later;
    int32_t index;
    const char* what;
    int32_t zoom_mode;  // after the press
    int32_t page;       // the current page after the press; -1: unchanged (2)
    int32_t scale;      // +1 larger, -1 smaller, 0 as it was (where the zoom stays explicit)
  };
  const Case cases[] = {
      {0, 0, "first page", kZoomExplicit, 0, 0},
      {0, 1, "previous page", kZoomExplicit, 1, 0},
      {0, 2, "zoom out", kZoomExplicit, -1, -1},
      {0, 3, "zoom in", kZoomExplicit, -1, +1},
      {1, 0, "next page", kZoomExplicit, 3, 0},
      {1, 1, "last page", kZoomExplicit, 4, 0},
      {1, 2, "fit width", kZoomFitWidth, -1, 0},
      {1, 3, "fit screen", kZoomFitPage, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show(Pages(5), kLayoutSinglePage, kZoomExplicit, kFixedOne);
    MoveTo(2, 0, 0);
    Settle();
    ASSERT_EQ(Layout().current_page, 2);
    const Fixed scale = Layout().scale;
    const int32_t first = c.later ? kLaterToolbarButton : kFirstToolbarButton;
    HostWindow* button = Session().Window(static_cast<ViewerWindowSlot>(first + c.index));
    ASSERT_NE(button, nullptr);
    ViewerControlCommand(Context(), button);
    Settle();
    EXPECT_EQ(State().view.params.zoom_mode, c.zoom_mode);
    EXPECT_EQ(Layout().current_page, c.page < 0 ? 2 : c.page);
    if (c.zoom_mode == kZoomExplicit) {
      EXPECT_EQ(Layout().scale > scale, c.scale > 0);
      EXPECT_EQ(Layout().scale < scale, c.scale < 0);
    }
    // No button turns the pages.
    EXPECT_EQ(State().Table().view_rotation, 0);
  }
}

}  // namespace
}  // namespace scryva::testing
