// The search task's conversation with the viewer, through the scripted session: the order of
// matches, the question at the end of a pass, the count, cancellation and failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/document/search/search_fixture.h"

namespace scryva {
namespace {

using testing::SearchBench;
using testing::SearchOptions;
using Log = std::vector<std::string>;

class TextSearchJobTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine_.Context(); }
  testing::TestEngine engine_;
};

const std::vector<std::string> kThreePages = {
    testing::Line("first cat page"), testing::Line("nothing here"),
    testing::Line("third cat page")};

TEST_F(TextSearchJobTest, FromTheSecondPageTheEndIsAskedAboutAndTheSearchWrapsAround) {
  testing::RunInEngine(ctx(), [&] {
    SearchBench bench(ctx(), kThreePages);
    bench.Begin(u"cat", testing::From(PageStartPosition(1)));
    EXPECT_EQ(bench.Step(), (Log{"match cat"}));
    EXPECT_EQ(bench.session.matches.back().start.PageIndex(), 2);
    EXPECT_EQ(bench.Step(), (Log{"ask 77", "match cat"}));
    EXPECT_EQ(bench.session.matches.back().start.PageIndex(), 0);
    EXPECT_EQ(bench.Step(), (Log{"count 2"}));
    EXPECT_FALSE(bench.Job().IsTaskUnfinished());
    EXPECT_FALSE(bench.Job().EndError().has_value());
    bench.DropJob();
  });
}

TEST_F(TextSearchJobTest, NoToTheQuestionReportsTheCountSoFar) {
  testing::RunInEngine(ctx(), [&] {
    SearchBench bench(ctx(), kThreePages);
    bench.session.answers = {false};
    bench.Begin(u"cat", testing::From(PageStartPosition(1)));
    EXPECT_EQ(bench.RunToEnd(), (Log{"match cat", "ask 77", "count 1"}));
    bench.DropJob();
  });
}

TEST_F(TextSearchJobTest, FromTheFirstPageNothingIsAsked) {
  EXPECT_EQ(testing::FindAll(ctx(), kThreePages, u"cat"),
            (Log{"match cat", "match cat", "count 2"}));
  EXPECT_EQ(testing::FindAll(ctx(), kThreePages, u"dog"), (Log{"count 0"}));
}

TEST_F(TextSearchJobTest, BackwardsShowsEachPagesMatchesLastFirstAndAsksAtTheBeginning) {
  const std::vector<std::string> pages = {testing::Line("ab1 ab2"), testing::Line("ab3 ab4")};
  // From the end: no question.
  EXPECT_EQ(testing::FindAll(ctx(), pages, u"ab", testing::Backwards()),
            (Log{"match ab", "match ab", "match ab", "match ab", "count 4"}));
  testing::RunInEngine(ctx(), [&] {
    SearchBench bench(ctx(), pages);
    // Backwards from before the second page's first match: page 1, then the question, then
    // page 2 from its end.
    bench.Begin(u"ab", testing::Backwards(PageStartPosition(1)));
    bench.RunToEnd();
    std::vector<int> order;
    for (const TextRange& match : bench.session.matches) {
      order.push_back(match.start.PageIndex() * 100 +
                      static_cast<int>(match.start.GlyphIndex()));
    }
    EXPECT_EQ(order, (std::vector<int>{4, 0, 104, 100}));
    EXPECT_EQ(bench.session.log[2], "ask 78");
    EXPECT_EQ(bench.session.log.back(), "count 4");
    bench.DropJob();
  });
}

TEST_F(TextSearchJobTest, AForwardSearchFromAMatchFindsTheNextOne) {
  testing::RunInEngine(ctx(), [&] {
    SearchBench bench(ctx(), {testing::Line("ab ab ab")});
    bench.Begin(u"ab");
    bench.Step();
    const TextRange first = bench.session.matches.back();
    bench.DropJob();
    // As the viewer restarts from its highlight: the start with the end flag set.
    TextPosition after = first.start;
    after.at.flag = true;
    bench.session.matches.clear();
    bench.Begin(u"ab", testing::From(after));
    bench.Step();
    EXPECT_EQ(bench.session.matches.back().start.GlyphIndex(), 3u);
    // Backwards from the third match's end (flag cleared): the second one.
    bench.DropJob();
    TextPosition before = first.end;
    before.at.second_counter = 7;
    before.at.flag = false;
    bench.Begin(u"ab", testing::Backwards(before));
    bench.Step();
    EXPECT_EQ(bench.session.matches.back().start.GlyphIndex(), 3u);
    bench.DropJob();
  });
}

TEST_F(TextSearchJobTest, CancellingAWaitingSearchEndsItWithoutAWord) {
  testing::RunInEngine(ctx(), [&] {
    SearchBench bench(ctx(), kThreePages);
    bench.Begin(u"cat");
    EXPECT_EQ(bench.Step(), (Log{"match cat"}));
    EXPECT_TRUE(bench.Job().IsTaskUnfinished());
    // Stop the search (Cancel, or another document): the job goes, its task is cancelled.
    bench.DropJob();
    EXPECT_EQ(bench.session.log, (Log{"match cat"}));
  });
}

TEST_F(TextSearchJobTest, APageThatCannotBeReadFailsTheSearchOnce) {
  testing::RunInEngine(ctx(), [&] {
    SearchBench bench(ctx(), kThreePages, /*failing_page=*/1);
    bench.Begin(u"cat");
    EXPECT_EQ(bench.Step(), (Log{"match cat"}));
    EXPECT_EQ(bench.Step(), (Log{"failure"}));
    EXPECT_FALSE(bench.Job().IsTaskUnfinished());
    ASSERT_TRUE(bench.Job().EndError().has_value());
    EXPECT_TRUE(bench.Job().EndError()->IsRuntime(kMalformed));
    EXPECT_EQ(bench.session.log, (Log{"match cat", "failure"}));
    bench.DropJob();
  });
}

TEST_F(TextSearchJobTest, AStringThatNormalisesToNothingIsNoSearch) {
  testing::RunInEngine(ctx(), [&] {
    SearchBench bench(ctx(), kThreePages);
    for (const std::u16string text : {u"", u"\u00AD\u00AD"}) {
      EXPECT_RUNTIME_ERROR(ctx(), bench.Begin(text), kMalformed);
    }
    EXPECT_TRUE(bench.session.log.empty());
  });
}

}  // namespace
}  // namespace scryva
