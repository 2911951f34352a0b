// Find and Find Next through the viewer: the search over a document view on the scripted host,
// its soft keys and busy level, the matches shown as the document's highlight on the screen,
// the questions at the end of a pass and the final count.

#include "viewer/search/text_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/search/text_search_job.h"
#include "tests/document/search/search_fixture.h"
#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/strings/ui_strings.h"

namespace scryva::testing {
namespace {

class TextSearchViewTest : public CommandViewTest {
 protected:
  // A document of these page contents, shown a page at a time from page `page`.
  void ShowText(const std::vector<std::string>& pages, int32_t page) {
    RunInEngine(Engine(), [&] { BuildMenuTree(Session()); });
    ShowFile(WriteSearchDocument(pages));
    MoveTo(page, 0, 0);
  }
  void SetSearch(const std::u16string& text, bool backwards = false) {
    Session().search_string = text;
    Session().find_backwards = backwards;
    Session().search_changed = true;
  }
  bool SearchEnded() {
    TextSearchJob* job = Session().search_job.Get();
    return job == nullptr || !job->IsTaskUnfinished();
  }
  int32_t HighlightPage() { return document_->Highlight()->start.PageIndex(); }
  std::u16string Message(size_t index) { return host_.dialogs.at(index).message_text; }

  std::vector<uint32_t> ScreenPixels() { return WindowWords(Screen()); }
};

const std::vector<std::string> kThreePages = {Line("a needle on page one"),
                                              Line("nothing to see here"),
                                              Line("the needle of page three")};

TEST_F(TextSearchViewTest, ForwardsFromTheMiddleWrapsOnceAndCounts) {
  ShowText(kThreePages, 1);
  SetSearch(u"needle");
  ViewerCommand(Context(), kCommandFindNext);
  // Searching: the search soft keys and one busy level.
  EXPECT_TRUE(Session().search_mode);
  EXPECT_EQ(host_.menu_bar_id, kSearchMenuBar);
  EXPECT_EQ(Session().busy_count, 1);
  host_.FireTimersUntil([&] { return document_->Highlight().has_value(); });
  Settle();
  // The match on page three is the highlight, shown, and the search waits.
  EXPECT_EQ(HighlightPage(), 2);
  EXPECT_EQ(Layout().current_page, 2);
  EXPECT_FALSE(Session().search_mode);
  EXPECT_EQ(host_.menu_bar_id, kMainMenuBar);
  EXPECT_EQ(Session().busy_count, 0);
  EXPECT_TRUE(host_.dialogs.empty());

  // Find Next: the end of the document, resumed from the beginning.
  DialogScript yes;
  yes.result = kDialogYes;
  host_.script.push_back(yes);
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return HighlightPage() == 0; });
  Settle();
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(Message(0), UiString(0, kStrResumeFromBeginning));
  EXPECT_EQ(Layout().current_page, 0);

  // Find Next: nothing more; the count, the highlight gone, the search over.
  host_.script.push_back({});
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return SearchEnded(); });
  Settle();
  ASSERT_EQ(host_.dialogs.size(), 2u);
  EXPECT_EQ(Message(1), u"Found 2 match(es)");
  EXPECT_FALSE(document_->Highlight().has_value());
  EXPECT_FALSE(Session().search_mode);
  EXPECT_EQ(Session().busy_count, 0);
  EXPECT_EQ(host_.menu_bar_id, kMainMenuBar);
}

TEST_F(TextSearchViewTest, FromTheFirstPageNoQuestionIsAsked) {
  ShowText(kThreePages, 0);
  SetSearch(u"needle");
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return document_->Highlight().has_value(); });
  EXPECT_EQ(HighlightPage(), 0);
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return HighlightPage() == 2; });
  host_.script.push_back({});
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return SearchEnded(); });
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(Message(0), u"Found 2 match(es)");
}

TEST_F(TextSearchViewTest, BackwardsShowsTheLaterMatchOfAPageFirst) {
  ShowText({Line("needle one", 700) + Line("needle two", 600), Line("none")}, 1);
  SetSearch(u"needle", /*backwards=*/true);
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return document_->Highlight().has_value(); });
  const TextRange later = *document_->Highlight();
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return !TextRangeEqual(*document_->Highlight(), later); });
  const TextRange earlier = *document_->Highlight();
  EXPECT_EQ(later.start.PageIndex(), 0);
  EXPECT_EQ(earlier.start.PageIndex(), 0);
  EXPECT_TRUE(SixPartKeyLess(earlier.start, later.start));
  // Started on the last page: the beginning ends the search without a question.
  host_.script.push_back({});
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return SearchEnded(); });
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(Message(0), u"Found 2 match(es)");
}

TEST_F(TextSearchViewTest, ChangedSettingsStartAfterTheHighlight) {
  ShowText({Line("needle one needle two needle three")}, 0);
  SetSearch(u"needle");
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return document_->Highlight().has_value(); });
  const TextRange first = *document_->Highlight();
  // A new search (the settings changed) begins after the match shown, not at the page's top.
  Session().search_changed = true;
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return !TextRangeEqual(*document_->Highlight(), first); });
  EXPECT_TRUE(SixPartKeyLess(first.start, document_->Highlight()->start));
}

TEST_F(TextSearchViewTest, CancelSearchEndsTheWaitingTaskQuietly) {
  ShowText(kThreePages, 0);
  SetSearch(u"needle");
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return document_->Highlight().has_value(); });
  ViewerCommand(Context(), kCommandFindNext);
  EXPECT_TRUE(Session().search_mode);
  ViewerCommand(Context(), kCommandCancelSearch);
  EXPECT_FALSE(Session().search_mode);
  EXPECT_EQ(Session().search_job.Get(), nullptr);
  EXPECT_EQ(Session().busy_count, 0);
  EXPECT_EQ(host_.menu_bar_id, kMainMenuBar);
  Settle();
  EXPECT_TRUE(host_.dialogs.empty());
}

// The question at the end of a pass runs on the main task while the search task waits for its
// answer; a command from inside the box may stop or replace that search. The old task then
// unwinds only once the box is gone, and must not write into a job freed meanwhile.
TEST_F(TextSearchViewTest, SearchStoppedOrReplacedFromInsideItsQuestionEndsQuietly) {
  struct Case {
    const char* name;
    std::function<void()> inside_question;
    bool new_search_runs;
  };
  const Case cases[] = {
      {"Find Next then Cancel",
       [this] {
         ViewerCommand(Context(), kCommandFindNext);
         ViewerCommand(Context(), kCommandCancelSearch);
       },
       false},
      {"a changed Find",
       [this] {
         SetSearch(u"page");
         ViewerCommand(Context(), kCommandFindNext);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowText(kThreePages, 1);
    SetSearch(u"needle");
    ViewerCommand(Context(), kCommandFindNext);
    host_.FireTimersUntil([&] { return document_->Highlight().has_value(); });
    ASSERT_EQ(HighlightPage(), 2);
    DialogScript question;
    question.result = kDialogYes;
    question.during_run = c.inside_question;
    host_.script = {question};
    host_.dialogs.clear();
    ViewerCommand(Context(), kCommandFindNext);
    host_.FireTimersUntil([&] {
      TextSearchJob* job = Session().search_job.Get();
      if (host_.dialogs.empty()) return false;
      return c.new_search_runs ? job != nullptr && job->MatchCount() == 1 : job == nullptr;
    });
    Settle();
    // The stopped search said nothing more: only its question was shown.
    ASSERT_EQ(host_.dialogs.size(), 1u);
    EXPECT_EQ(Message(0), UiString(0, kStrResumeFromBeginning));
    if (c.new_search_runs) {
      // The new search began after the old highlight and waits after its first match.
      ASSERT_NE(Session().search_job.Get(), nullptr);
      EXPECT_TRUE(Session().search_job.Get()->IsTaskUnfinished());
      EXPECT_EQ(HighlightPage(), 2);
    } else {
      EXPECT_EQ(Session().search_job.Get(), nullptr);
      EXPECT_FALSE(Session().search_mode);
      EXPECT_EQ(Session().busy_count, 0);
    }
    ViewerCommand(Context(), kCommandCancelSearch);
    Settle();
  }
}

TEST_F(TextSearchViewTest, EmptyOrSoftHyphenTextStartsNothing) {
  ShowText(kThreePages, 0);
  for (const std::u16string& text : {std::u16string(), std::u16string(u"\u00AD\u00AD")}) {
    SetSearch(text);
    StartTextSearch(Session());
    EXPECT_EQ(Session().search_job.Get(), nullptr);
    EXPECT_FALSE(Session().search_mode);
    EXPECT_EQ(Session().busy_count, 0);
  }
}

TEST_F(TextSearchViewTest, TheMatchIsOutlinedOnScreenAndTheOutlineTakenOff) {
  ShowText(kThreePages, 0);
  const std::vector<uint32_t> plain = ScreenPixels();
  SetSearch(u"needle");
  ViewerCommand(Context(), kCommandFindNext);
  host_.FireTimersUntil([&] { return document_->Highlight().has_value(); });
  Settle();
  host_.WritePng(Window(), ScreenPath("text_search_match.png"));
  const std::vector<uint32_t> outlined = ScreenPixels();
  ASSERT_EQ(outlined.size(), plain.size());
  // Only a word's worth of pixels in one line changed.
  const int32_t width = Screen().Framebuffer().Pixels()->width;
  int32_t changed = 0;
  int32_t top = 1 << 30;
  int32_t bottom = -1;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] == outlined[i]) continue;
    ++changed;
    top = std::min(top, static_cast<int32_t>(i) / width);
    bottom = std::max(bottom, static_cast<int32_t>(i) / width);
  }
  EXPECT_GT(changed, 20);
  EXPECT_LT(bottom - top, 12);
  // The search over: the highlight cleared restores the screen exactly.
  ViewerCommand(Context(), kCommandCancelSearch);
  RunInEngine(Engine(), [&] { ClearSessionHighlight(Session()); });
  Settle();
  EXPECT_FALSE(document_->Highlight().has_value());
  EXPECT_EQ(ScreenPixels(), plain);
}

}  // namespace
}  // namespace scryva::testing
