// Pages reflowed end to end: the analysis, the text job's replays of the content leaf by
// leaf, the layout sink's lines and the caches that keep analyses, layouts and heights. The
// text is read back where the layout put each glyph.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "document/reflow/placed_text.h"
#include "document/reflow/reflow_build.h"
#include "document/reflow/reflow_cache_set.h"
#include "document/text/recorded_text_page_source.h"
#include "document/text/text_capture_consumer.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "runtime/task_scheduler.h"
#include "runtime/task_stack_limits.h"
#include "tests/document/reflow/reflow_fixture.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::ImageAt;
using testing::Lines;
using testing::ReflowPageSpec;
using testing::ShowAt;

struct Reflowed {
  bool whole_page = false;
  double height = 0;
  uint32_t leaves = 0;
  uint32_t replays = 0;
  std::string text;
};

ReflowPlacement Placement(double width, double screen = 0) {
  ReflowPlacement placement;
  placement.reflow_width = static_cast<Fixed>(width * 65536);
  placement.reflow_height = static_cast<Fixed>(screen * 65536);
  return placement;
}

Reflowed Reflow(const std::string& content, double width, double screen = 0) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // The replays run on small stacks, as the deep paths of a real page would.
  ctx.Scheduler().SetStackScale(platform::kAddressSanitizer ? 16 : kMinimumStackScale);
  Reflowed result;
  testing::RunInEngine(ctx, [&] {
    testing::ContentTestDocument document(ctx, ReflowPageSpec(content));
    RecordedTextPageSource pages(ctx, document.Document(), FontResources{}, true);
    ReflowAnalysisCache analyses(ctx);
    const ReflowSources sources{document.Document(), pages, analyses};
    const ReflowedPageHandle page = MakeReflowedPage(sources, Placement(width, screen));
    result.whole_page = page->whole_page;
    result.height = page->height / 65536.0;
    result.leaves = page->leaves;
    result.replays = page->replays;
    if (page->whole_page) return;
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    TextPageContext context(ctx, document.Document(), arena, pages);
    result.text = PlacedText(context, pages.LookupPageCache(0), *page);
  });
  EXPECT_EQ(ctx.Scheduler().StacksInUse(), 0);
  return result;
}

TEST(ReflowBuildTest, TextIsMovedIntoLinesOfTheColumn) {
  struct Case {
    const char* name;
    std::string content;
    double width;
    std::string text;
  };
  const Case cases[] = {
      {"lines of a paragraph join with a space",
       Lines(72, 700, 12, {"The quick brown", "fox jumps over", "the lazy dog"}), 400,
       "The quick brown fox jumps over the lazy dog\n"},
      {"a hyphen at a line's end goes",
       Lines(72, 700, 12, {"Pages are re-", "flowed to fit"}), 400,
       "Pages are reflowed to fit\n"},
      {"a narrow column breaks between words",
       Lines(72, 700, 12, {"alpha beta gamma delta"}), 45,
       "alpha\nbeta\ngamma\ndelta\n"},
  };
  for (const Case& c : cases) {
    const Reflowed r = Reflow(c.content, c.width);
    EXPECT_FALSE(r.whole_page) << c.name;
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_GT(r.height, 0) << c.name;
    // Leaves in content order are served by one replay.
    EXPECT_EQ(r.replays, 1u) << c.name;
  }
}

// A block of the page may close at a line that ends in a hyphen, where the spacing or the
// fonts change: a lowercase letter opening the next block on the column's next line is still
// the rest of the word, which stays whole in its paragraph. A capital there, or a block in
// another column, begins a paragraph of its own and the hyphen stays.
TEST(ReflowBuildTest, AWordHyphenatedAtABlocksEndIsJoinedWithTheNextBlock) {
  const std::string lines =
      Lines(72, 700, 12, {"The reader of this", "document will see it", "as a whole, in-"});
  struct Case {
    const char* name;
    std::string content;
    std::string text;
  };
  const Case cases[] = {
      {"a wider line step after the hyphen",
       lines + Lines(72, 700 - 24 - 17, 12, {"cluding titles", "and notes."}),
       "The reader of this document will see it as a whole, including titles and notes.\n"},
      {"a smaller font after the hyphen",
       lines + Lines(72, 700 - 36, 9, {"cluding titles", "and notes."}, 7),
       "The reader of this document will see it as a whole, including titles and notes.\n"},
      {"a capital after the hyphen",
       lines + Lines(72, 700 - 24 - 17, 12, {"Cluding titles", "and notes."}),
       "The reader of this document will see it as a whole, in-\nCluding titles and notes.\n"},
      {"the next block in another column",
       lines + Lines(320, 700, 12, {"cluding titles", "and notes."}),
       "The reader of this document will see it as a whole, in-\ncluding titles and notes.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reflowed r = Reflow(c.content, 400);
    ASSERT_FALSE(r.whole_page);
    // The page's analysis did close the block at the hyphen.
    EXPECT_EQ(r.leaves, 2u);
    EXPECT_EQ(r.text, c.text);
  }
}

// A word joined at a collapsed hyphen breaks only where a word may break: in a column too
// narrow for "Judge Benjamin", the whole word goes to the next line.
TEST(ReflowBuildTest, AWordJoinedAtAHyphenIsNotBrokenThereAgain) {
  const std::string content = Lines(72, 700, 12, {"Judge Ben-", "jamin Kaplan"});
  EXPECT_EQ(Reflow(content, 70).text, "Judge\nBenjamin\nKaplan\n");
  EXPECT_EQ(Reflow(content, 400).text, "Judge Benjamin Kaplan\n");
}

TEST(ReflowBuildTest, APictureBetweenParagraphsTakesItsHeightInTheColumn) {
  const std::string above = Lines(72, 700, 12, {"Above the picture."});
  const std::string below = Lines(72, 500, 12, {"Below the picture."});
  const Reflowed plain = Reflow(above + below, 400);
  const Reflowed figure = Reflow(above + ImageAt(72, 560, 200, 100) + below, 400);
  ASSERT_FALSE(figure.whole_page);
  // The picture ends the paragraph above it; the words stay.
  std::string words = figure.text;
  words.erase(std::remove(words.begin(), words.end(), '\n'), words.end());
  std::string plain_words = plain.text;
  plain_words.erase(std::remove(plain_words.begin(), plain_words.end(), '\n'), plain_words.end());
  EXPECT_EQ(words, plain_words);
  EXPECT_GE(figure.height - plain.height, 100);
}

// Text drawn twice for a bold effect is placed once for both shows.
TEST(ReflowBuildTest, FakeBoldTakesThePlacementOfItsFirstShow) {
  const std::string bold = ShowAt(72, 700, "Heading") + ShowAt(72, 700, "Heading");
  const Reflowed r = Reflow(bold + Lines(72, 680, 12, {"Body text follows."}), 400);
  ASSERT_FALSE(r.whole_page);
  EXPECT_NE(r.text.find("Heading"), std::string::npos);
  EXPECT_EQ(r.text.find("HeadingHeading"), std::string::npos);
}

// Where a page's shows drawn again over the one before them stand in its content.
class DuplicateShowRecorder final : public TextCaptureConsumer {
 public:
  DuplicateShowRecorder(TextPageContext& page, const ContentScope* resources)
      : TextCaptureConsumer(page, resources, 0, false, false) {}
  bool BeginShow(bool duplicate, bool, bool) override {
    if (duplicate) shows.push_back(CurrentPosition().at);
    return false;
  }
  void EndShow() override {}
  bool BeginRun(const uint8_t*, const uint8_t*, const CodeMapping&, bool, bool,
                RunRelation) override {
    return false;
  }
  void EndRun(bool) override {}
  bool BeginGlyph(bool, bool) override { return false; }
  void EndGlyph() override {}
  void AddCharacter(uint32_t, bool, bool) override {}
  RunRelation ResolveAmbiguousRelation() override { return kRelationWordBreak; }
  bool GetRelationParameter() override { return false; }

  std::vector<ContentPosition> shows;
};

struct PlacedGroup {
  ContentRange range;
  std::vector<SegmentMove> moves;
};

struct ReflowedGroups {
  std::vector<PlacedGroup> groups;
  std::vector<ContentPosition> duplicates;
  std::string text;
};

ReflowedGroups ReflowGroups(const std::string& content) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ReflowedGroups result;
  testing::RunInEngine(ctx, [&] {
    testing::ContentTestDocument document(ctx, ReflowPageSpec(content));
    RecordedTextPageSource pages(ctx, document.Document(), FontResources{}, true);
    ReflowAnalysisCache analyses(ctx);
    const ReflowedPageHandle page =
        MakeReflowedPage({document.Document(), pages, analyses}, Placement(400));
    ASSERT_FALSE(page->whole_page);
    for (const ContentRange& group : page->groups) {
      result.groups.push_back({group, {group.moves, group.moves + group.move_count}});
    }
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    TextPageContext context(ctx, document.Document(), arena, pages);
    DisplayList& list = pages.LookupPageCache(0);
    DuplicateShowRecorder recorder(context, &list.Scope());
    RunContentForTextExtract(recorder, list);
    result.duplicates = recorder.shows;
    result.text = PlacedText(context, list, *page);
  });
  return result;
}

bool SameMoves(const std::vector<SegmentMove>& a, const std::vector<SegmentMove>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const SegmentMove& x, const SegmentMove& y) {
                      return x.dx == y.dx && x.dy == y.dy && x.glyph_count == y.glyph_count;
                    });
}

// A show drawn again for a bold effect is placed like the text group before it, once. After
// a picture of the same line the group before it is the picture's, whose placement is no
// text's: the show is then not placed at all, rather than drawn over the picture.
TEST(ReflowBuildTest, AShowDrawnAgainTakesThePlacementOfTheTextBeforeIt) {
  const std::string heading = ShowAt(72, 700, "Heading");
  const std::string picture = ImageAt(114, 699, 10, 8);
  const std::string body = Lines(72, 686, 12, {"Body text follows."});
  struct Case {
    const char* name;
    std::string content;
    bool placed;
  };
  const Case cases[] = {
      {"after its text", heading + heading + picture + body, true},
      {"after a picture of its line", heading + picture + heading + body, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReflowedGroups r = ReflowGroups(c.content);
    ASSERT_EQ(r.duplicates.size(), 1u);
    const ContentPosition& again = r.duplicates[0];
    EXPECT_NE(r.text.find("Heading"), std::string::npos);
    EXPECT_EQ(r.text.find("HeadingHeading"), std::string::npos);
    const auto at = std::find_if(r.groups.begin(), r.groups.end(), [&](const PlacedGroup& g) {
      return PositionInRange(again, g.range);
    });
    if (!c.placed) {
      EXPECT_EQ(at, r.groups.end());
      continue;
    }
    ASSERT_NE(at, r.groups.end());
    EXPECT_EQ(at->range.low, again);
    // The group of the first show, the one just before in content order.
    ASSERT_NE(at, r.groups.begin());
    const PlacedGroup& first = *(at - 1);
    EXPECT_TRUE(at->range.matrix == first.range.matrix);
    EXPECT_FALSE(first.moves.empty());
    EXPECT_TRUE(SameMoves(at->moves, first.moves));
  }
}

// Pages that cannot be reflowed come back flagged, to be shown as they are.
TEST(ReflowBuildTest, APageWithoutTextComesBackAsTheWholePage) {
  const char* contents[] = {"", "0 0 1 rg 10 10 100 100 re f", "BT ET"};
  for (const char* content : contents) {
    const Reflowed r = Reflow(content, 400);
    EXPECT_TRUE(r.whole_page) << content;
    EXPECT_EQ(r.height, 0) << content;
  }
}

TEST(ReflowBuildTest, CachesShareAnalysesAndKeepHeightsPastTheLayouts) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    testing::ContentTestDocument document(
        ctx, ReflowPageSpec(Lines(72, 700, 12, {"Some words to reflow", "over two lines"})));
    RecordedTextPageSource pages(ctx, document.Document(), FontResources{}, true);
    ReflowAnalysisCache analyses(ctx);
    const ReflowSources sources{document.Document(), pages, analyses};
    ReflowCacheSet wide(ctx, sources);
    ReflowCacheSet narrow(ctx, sources);
    EXPECT_EQ(wide.LookupReflowedPageHeight(Placement(400)), kUnknownReflowHeight);
    const Fixed height = wide.GetReflowedPageHeight(Placement(400));
    EXPECT_GT(height, 0);
    EXPECT_EQ(wide.LookupReflowedPageHeight(Placement(400)), height);
    // The same key again is the same page.
    EXPECT_EQ(wide.GetReflowLayout(Placement(400)).Get(), wide.GetReflowLayout(Placement(400)).Get());
    wide.Layouts().Clear();
    EXPECT_EQ(wide.LookupReflowedPageHeight(Placement(400)), height);
    // Another view at another width makes its own layout over the same analysis.
    EXPECT_GT(narrow.GetReflowedPageHeight(Placement(80)), height);
    EXPECT_EQ(analyses.Count(), 1u);
    EXPECT_EQ(narrow.Layouts().Count(), 1u);
  });
}

// A page that cannot be reflowed is cached as such: the next layout asks nothing again.
TEST(ReflowBuildTest, APageShownAsItIsIsCachedLikeAnyOther) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    testing::ContentTestDocument document(ctx, ReflowPageSpec("0 0 1 rg 10 10 100 100 re f"));
    RecordedTextPageSource pages(ctx, document.Document(), FontResources{}, true);
    ReflowAnalysisCache analyses(ctx);
    ReflowCacheSet caches(ctx, {document.Document(), pages, analyses});
    const ReflowedPageHandle first = caches.GetReflowLayout(Placement(400));
    EXPECT_TRUE(first->whole_page);
    EXPECT_EQ(caches.LookupWholePage(Placement(400)), std::optional<bool>(true));
    EXPECT_EQ(caches.LookupReflowedPageHeight(Placement(400)), 0);
    EXPECT_EQ(caches.GetReflowLayout(Placement(400)).Get(), first.Get());
    EXPECT_EQ(analyses.Count(), 1u);
  });
}

TEST(ReflowBuildTest, TheLayoutRotationUndoesTheTextsOrientation) {
  struct Case {
    int32_t page_rotation, orientation, rotation;
  };
  const Case cases[] = {{0, 0, 0}, {0, 90, 270}, {90, 0, 90}, {90, 270, 180}, {270, 180, 90}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReflowRotation(c.page_rotation, c.orientation), c.rotation)
        << c.page_rotation << " " << c.orientation;
  }
}

}  // namespace
}  // namespace scryva
