// The Find dialog: what it shows, which settings count as changed, and when it is refused.

#include "viewer/commands/find_command.h"

#include <gtest/gtest.h>

#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/commands/viewer_commands.h"

namespace scryva::testing {
namespace {

int searches = 0;
void CountSearch(ViewerSession&) { ++searches; }

class FindCommandTest : public CommandViewTest {
 protected:
  void SetUp() override {
    CommandViewTest::SetUp();
    Show(Pages(2));
    searches = 0;
    Session().start_text_search = &CountSearch;
  }
  static DialogScript Find(std::u16string text, bool match_case = false, bool whole_word = false,
                           bool backwards = false) {
    DialogScript script;
    script.text = std::move(text);
    script.match_case = match_case;
    script.whole_word = whole_word;
    script.backwards = backwards;
    return script;
  }
};

TEST_F(FindCommandTest, TheDialogShowsTheLastSearchAndTakesTheNewOne) {
  Session().search_string = u"old";
  Session().find_whole_word = true;
  host_.script.push_back(Find(u"new", true, false, false));
  ViewerCommand(Context(), kCommandFindText);
  ASSERT_EQ(host_.dialogs.size(), 1u);
  const DialogRecord& dialog = host_.dialogs[0];
  EXPECT_EQ(dialog.kind, "Find");
  EXPECT_EQ(dialog.strings.at(1101), u"Find");
  EXPECT_EQ(dialog.strings.at(1102), u"old");
  EXPECT_EQ(dialog.strings.at(1103), u"Match case");
  EXPECT_EQ(dialog.strings.at(1104), u"Whole word");
  EXPECT_EQ(dialog.strings.at(1105), u"Backwards");
  EXPECT_EQ(dialog.soft_keys, (std::vector<std::u16string>{u"Find", u"Cancel"}));
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(*Session().search_string, u"new");
  EXPECT_TRUE(Session().find_match_case);
  EXPECT_FALSE(Session().find_whole_word);
  EXPECT_TRUE(Session().find_next_available);
  EXPECT_FALSE(Session().find_dialog_up);
  EXPECT_EQ(Session().running_dialog, nullptr);
}

TEST_F(FindCommandTest, OnlyADifferenceMarksTheSearchChanged) {
  Session().search_string = u"word";
  struct Case {
    DialogScript script;
    bool changed;
  };
  const Case cases[] = {
      {Find(u"word"), false},
      {Find(u"Word"), true},
      {Find(u"word", true), true},
      {Find(u"word", false, true), true},
      {Find(u"word", false, false, true), true},
  };
  for (const Case& c : cases) {
    Session().search_string = u"word";
    Session().find_match_case = Session().find_whole_word = Session().find_backwards = false;
    Session().search_changed = false;
    host_.script.push_back(c.script);
    ViewerCommand(Context(), kCommandFindText);
    EXPECT_EQ(Session().search_changed, c.changed) << static_cast<int>(&c - cases);
  }
  EXPECT_EQ(searches, 5);
}

TEST_F(FindCommandTest, CancelAndEmptyTextStartNothing) {
  Session().search_changed = false;
  DialogScript cancel = Find(u"text");
  cancel.result = kDialogCancel;
  host_.script.push_back(cancel);
  host_.script.push_back(Find(u""));
  ViewerCommand(Context(), kCommandFindText);
  ViewerCommand(Context(), kCommandFindText);
  EXPECT_EQ(searches, 0);
  EXPECT_FALSE(Session().search_string.has_value());
  EXPECT_FALSE(Session().search_changed);
  EXPECT_FALSE(Session().find_dialog_up);
}

TEST_F(FindCommandTest, RefusedWhileSearchingOrWithFindUp) {
  Session().search_mode = true;
  ViewerCommand(Context(), kCommandFindText);
  EXPECT_TRUE(host_.dialogs.empty());
  Session().search_mode = false;
  // A second Find while the first dialog is up makes no dialog.
  DialogScript first = Find(u"a");
  first.during_run = [&] { ViewerCommand(Context(), kCommandFindText); };
  host_.script.push_back(first);
  ViewerCommand(Context(), kCommandFindText);
  EXPECT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(searches, 1);
  // Without a document view there is nothing to find in.
  Close();
  ViewerCommand(Context(), kCommandFindText);
  EXPECT_EQ(host_.dialogs.size(), 1u);
}

}  // namespace
}  // namespace scryva::testing
