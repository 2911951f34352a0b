// The command identifiers, the go-to-page dialog and the page-number field on a document view:
// Next Page twice shows "3/5" and Last Page "5/5"; identifiers without a view, Reflow without
// the reflow flag and Find Next without a view or a search string do nothing; typed page
// numbers outside the document are answered with their message (a number too long for 32 bits
// is too large, not negative) and the dialog comes back.

#include "viewer/commands/viewer_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/commands/navigation_dialogs.h"
#include "viewer/session/host_calls.h"

namespace scryva::testing {
namespace {

class ViewerCommandsTest : public CommandViewTest {
 protected:
  std::u16string PageField() {
    HostWindow* field = Session().Window(kPageNumberEdit);
    return field != nullptr ? host_.Window(field)->text : u"(none)";
  }
  static DialogScript Answer(int32_t result, std::u16string text = u"") {
    DialogScript script;
    script.result = result;
    script.text = std::move(text);
    return script;
  }
};

TEST_F(ViewerCommandsTest, PageCommandsMoveTheViewAndTheField) {
  Show(Pages(5));
  ViewerCommand(Context(), kCommandNextPage);
  ViewerCommand(Context(), kCommandNextPage);
  EXPECT_EQ(Layout().first_page, 2);
  EXPECT_EQ(PageField(), u"3/5");
  ViewerCommand(Context(), kCommandLastPage);
  EXPECT_EQ(PageField(), u"5/5");
  ViewerCommand(Context(), kCommandPreviousPage);
  EXPECT_EQ(PageField(), u"4/5");
  ViewerCommand(Context(), kCommandFirstPage);
  EXPECT_EQ(PageField(), u"1/5");
  EXPECT_EQ(State().posting_count, 0);
}

TEST_F(ViewerCommandsTest, ViewCommandsChangeTheView) {
  Show(Pages(5));
  ViewerCommand(Context(), kCommandContinuous);
  EXPECT_EQ(Layout().params.layout_mode, kLayoutContinuous);
  ViewerCommand(Context(), kCommandZoomIn);
  EXPECT_EQ(State().view.params.zoom_mode, kZoomExplicit);
  ViewerCommand(Context(), kCommandFitWidth);
  EXPECT_EQ(State().view.params.zoom_mode, kZoomFitWidth);
  ViewerCommand(Context(), kCommandRotateRight);
  EXPECT_EQ(State().Table().view_rotation, 90);
  ViewerCommand(Context(), kCommandRotateLeft);
  EXPECT_EQ(State().Table().view_rotation, 0);
  ViewerCommand(Context(), kCommandQuickZoom);
  EXPECT_EQ(view_->default_pen_mode, 2);
  EXPECT_EQ(view_->MenuFacts().default_pen_mode, 2);
  ViewerCommand(Context(), kCommandSinglePage);
  EXPECT_EQ(Layout().params.layout_mode, kLayoutSinglePage);
  EXPECT_EQ(view_->swallowed_errors, 0);
}

TEST_F(ViewerCommandsTest, WithoutAViewEveryNavigationIdentifierDoesNothing) {
  host_.script.push_back(DialogScript{});
  for (uint32_t id = 100; id <= 140; ++id) {
    // Exit, Open and About have work of their own without a view.
    if (id == kCommandExit || id == kCommandOpen || id == kCommandAbout) continue;
    ViewerCommand(Context(), id);
  }
  // Details shows its dialog with nothing to read into it.
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].kind, "Properties");
  EXPECT_EQ(host_.dialogs[0].strings.at(1402), u"...");
  host_.dialogs.clear();
  EXPECT_TRUE(host_.dialogs.empty());
  EXPECT_FALSE(host_.quit);
}

TEST_F(ViewerCommandsTest, ReflowNeedsItsFlagAndFindNextAViewAndASearchString) {
  Show(Pages(3));
  Session().mode.reflow = false;
  ViewerCommand(Context(), kCommandReflow);
  EXPECT_EQ(Layout().params.layout_mode, kLayoutSinglePage);
  Session().mode.reflow = true;
  ViewerCommand(Context(), kCommandReflow);
  EXPECT_EQ(State().view.params.layout_mode, kLayoutReflowContinuous);

  static int searches = 0;
  searches = 0;
  Session().start_text_search = [](ViewerSession&) { ++searches; };
  ViewerCommand(Context(), kCommandFindNext);
  Session().search_string = u"";
  ViewerCommand(Context(), kCommandFindNext);
  EXPECT_EQ(searches, 0);
  Session().search_string = u"page";
  ViewerCommand(Context(), kCommandFindNext);
  EXPECT_EQ(searches, 1);
  // The search would read the view: without one Find Next is ignored.
  Close();
  ViewerCommand(Context(), kCommandFindNext);
  EXPECT_EQ(searches, 1);
}

TEST_F(ViewerCommandsTest, TheGoToPageDialogAsksAgainUntilAPageOrACancel) {
  Show(Pages(9));
  struct Case {
    std::u16string entry;
    const char16_t* message;  // null: goes to the page
  };
  const Case cases[] = {
      {u"0", u"Page number cannot be negative or 0"},
      {u"", u"Page number cannot be negative or 0"},
      {u"-2", u"Page number cannot be negative or 0"},
      {u"10", u"Given page number exceeds the maximum pages"},
      {u"99999999999", u"Given page number exceeds the maximum pages"},
      {u"007", nullptr},
  };
  for (const Case& c : cases) {
    host_.script.push_back(Answer(kDialogOk, c.entry));
    if (c.message != nullptr) host_.script.push_back(Answer(kDialogOk));
  }
  ViewerCommand(Context(), kCommandGoToPage);
  EXPECT_TRUE(host_.script.empty());
  size_t next = 0;
  for (const Case& c : cases) {
    ASSERT_LT(next, host_.dialogs.size());
    const DialogRecord& dialog = host_.dialogs[next++];
    EXPECT_EQ(dialog.kind, "GoToPage");
    EXPECT_EQ(dialog.strings.at(1603), u"9");
    EXPECT_EQ(dialog.strings.at(1601), u"Enter page number:");
    if (c.message == nullptr) continue;
    ASSERT_LT(next, host_.dialogs.size());
    EXPECT_EQ(host_.dialogs[next].kind, "MessageBox");
    EXPECT_EQ(host_.dialogs[next++].message_text, c.message);
  }
  EXPECT_EQ(next, host_.dialogs.size());
  EXPECT_EQ(Layout().first_page, 6);
  EXPECT_EQ(host_.LogLines("DestroyGoToPageDialog").size(), 6u);

  // A cancel ends it where it is.
  host_.script.push_back(Answer(kDialogCancel, u"2"));
  ViewerCommand(Context(), kCommandGoToPage);
  EXPECT_EQ(Layout().first_page, 6);
}

TEST_F(ViewerCommandsTest, ADocumentClosedWhileADialogRunsIsNotGoneTo) {
  Show(Pages(9));
  DialogScript go_to = Answer(kDialogOk, u"3");
  go_to.during_run = [this] { Close(); };
  host_.script.push_back(go_to);
  ViewerCommand(Context(), kCommandGoToPage);
  EXPECT_EQ(Session().document_view.Get(), nullptr);

  Show(Pages(9));
  DialogScript zoom = Answer(kDialogOk);
  zoom.zoom_value = 300;
  zoom.during_run = [this] { Close(); };
  host_.script.push_back(zoom);
  ViewerCommand(Context(), kCommandZoomTo);
  EXPECT_EQ(Session().document_view.Get(), nullptr);
  EXPECT_EQ(host_.dialogs.size(), 2u);
}

TEST_F(ViewerCommandsTest, ThePageNumberFieldGoesToItsPageOrShowsItsOwnAgain) {
  Show(Pages(5));
  ViewerCommand(Context(), kCommandNextPage);
  HostWindow* field = Session().Window(kPageNumberEdit);
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(PageField(), u"2/5");

  // The current page typed in another form: the field is rewritten, the view stays.
  HostCallSetWindowText(Engine(), field, u"02");
  const ViewPosition kept = State().view.params.position;
  ViewerPageNumberEnter(Context(), field);
  EXPECT_EQ(PageField(), u"2/5");
  EXPECT_EQ(State().view.params.position, kept);

  HostCallSetWindowText(Engine(), field, u"99999999999");
  host_.script.push_back(Answer(kDialogOk));
  ViewerPageNumberEnter(Context(), field);
  ASSERT_FALSE(host_.dialogs.empty());
  EXPECT_EQ(host_.dialogs.back().message_text, u"Given page number exceeds the maximum pages");
  EXPECT_EQ(PageField(), u"2/5");

  HostCallSetWindowText(Engine(), field, u"4");
  ViewerPageNumberEnter(Context(), field);
  EXPECT_EQ(Layout().first_page, 3);
  EXPECT_EQ(PageField(), u"4/5");
}

TEST_F(ViewerCommandsTest, ScrollEntriesReachTheView) {
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, kFixedOne);
  const int64_t top = Layout().view_rect.y0;
  ViewerScrollStep(Context(), ScrollStep::kLineDown);
  EXPECT_EQ(Layout().view_rect.y0, top + 48);
  ViewerScrollStep(Context(), ScrollStep::kPageDown);
  const int64_t page_step = (Layout().view_rect.y1 - Layout().view_rect.y0) - 48;
  EXPECT_EQ(Layout().view_rect.y0, top + 48 + page_step);
  ViewerScrollToY(Context(), -5, 20, 0);
  EXPECT_EQ(Layout().view_rect.y0, Layout().extent.y0);
  EXPECT_EQ(State().posting_count, 0);
}

}  // namespace
}  // namespace scryva::testing
