#include "viewer/menus/viewer_messages.h"

#include <gtest/gtest.h>

#include "tests/support/engine_scope.h"
#include "tests/viewer/support/viewer_fixture.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/session/busy_state.h"
#include "viewer/strings/ui_strings.h"

namespace scryva::testing {
namespace {

class ViewerMessagesTest : public ViewerFixture {
 protected:
  void SetUpViewer(int32_t language = 0) {
    Create();
    Session().language_index = language;
    RunInEngine(Engine(), [&] { BuildMenuTree(Session()); });
  }
};

int highlight_clears = 0;
void CountClear(ViewerSession&) { ++highlight_clears; }

TEST_F(ViewerMessagesTest, MatchCountLeavesTheSearchAndShowsTheCount) {
  SetUpViewer();
  highlight_clears = 0;
  Session().clear_document_highlight = &CountClear;
  Session().find_next_available = true;
  host_.script.push_back({});
  RunInEngine(Engine(), [&] {
    EnterSearchMenuMode(Session());
    ReportSearchMatchCount(Session(), 3);
  });
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].message_text, u"Found 3 match(es)");
  EXPECT_EQ(host_.dialogs[0].title, u"Search Progress");
  EXPECT_EQ(host_.dialogs[0].message_kind, 1);
  EXPECT_FALSE(Session().search_mode);
  EXPECT_FALSE(Session().find_next_available);
  EXPECT_EQ(highlight_clears, 1);
  EXPECT_EQ(Session().busy_count, 0);
  EXPECT_EQ(host_.menu_bar_id, kMainMenuBar);
}

TEST_F(ViewerMessagesTest, CountFormatting) {
  const struct {
    const char16_t* text;
    int32_t count;
    const char16_t* expected;
  } cases[] = {
      {u"Found %d match(es)", 3, u"Found 3 match(es)"},
      {u"%d", -2147483647 - 1, u"-2147483648"},
      {u"No number", 12, u"No number12"},
      {u"%d and %d", 5, u"5 and %d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatCountMessage(c.text, c.count), c.expected);
  }
}

TEST_F(ViewerMessagesTest, TranslatedCountAndCaption) {
  SetUpViewer(6);
  host_.script.push_back({});
  RunInEngine(Engine(), [&] { ReportSearchMatchCount(Session(), 12); });
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].message_text, u"12 Treffer gefunden");
  EXPECT_EQ(host_.dialogs[0].title, UiString(6, kStrSearchProgress));
}

TEST_F(ViewerMessagesTest, SearchFailureMarksTheSearchChanged) {
  SetUpViewer();
  Session().search_changed = false;
  host_.script.push_back({});
  RunInEngine(Engine(), [&] {
    EnterSearchMenuMode(Session());
    ReportSearchFailure(Session());
  });
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].message_text, u"Fatal error while searching.");
  EXPECT_TRUE(Session().search_changed);
  EXPECT_FALSE(Session().search_mode);
}

TEST_F(ViewerMessagesTest, AboutBoxJoinsTheNoticeAndTheHostsText) {
  SetUpViewer();
  host_.script.push_back({});
  RunInEngine(Engine(), [&] { RunAboutDialog(Session()); });
  ASSERT_EQ(host_.dialogs.size(), 1u);
  const DialogRecord& about = host_.dialogs[0];
  EXPECT_EQ(about.kind, "About");
  EXPECT_EQ(about.title, u"Orvex Scryva Nove");
  EXPECT_EQ(about.strings.at(1801),
            std::u16string(UiString(0, kStrLegalNotice)) + u"\r\n\r\nOrvex Scryva Nove 1.0.0.0");
  EXPECT_EQ(about.soft_keys, std::vector<std::u16string>{u"OK"});
  EXPECT_EQ(Session().running_dialog, nullptr);
  EXPECT_TRUE(host_.LogLines("DestroyAboutDialog").size() == 1);
  // Without an About text only the notice shows.
  host_.about_text.clear();
  host_.script.push_back({});
  RunInEngine(Engine(), [&] { RunAboutDialog(Session()); });
  EXPECT_EQ(host_.dialogs[1].strings.at(1801), UiString(0, kStrLegalNotice));
}

// The host's dialogs fail: nothing is shown, nothing is left running, every answer is "no".
TEST_F(ViewerMessagesTest, FailingHostEndsWithTheDefaultResults) {
  SetUpViewer();
  host_.factories_fail = true;
  RunInEngine(Engine(), [&] {
    RunAboutDialog(Session());
    ShowLocalizedMessage(Session(), 59);
    EXPECT_FALSE(AskResumeSearchFromBeginning(Session()));
  });
  EXPECT_TRUE(host_.dialogs.empty());
  host_.factories_fail = false;
  // Operations that throw: the error reaches the caller and the box is still destroyed.
  host_.operations_throw = ErrorRecord{"x", 7, 0};
  host_.throw_prefix = "MessageBox.Run";
  EXPECT_ENGINE_ERROR(Engine(), ShowLocalizedMessage(Session(), 59), "x", 7);
  EXPECT_EQ(host_.LogLines("DestroyMessageBox").size(), 1u);
  EXPECT_EQ(Session().running_dialog, nullptr);
  host_.operations_throw.reset();
}

}  // namespace
}  // namespace scryva::testing
