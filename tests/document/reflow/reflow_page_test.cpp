// The reflow's page analysis over written pages: which lines make a block, where figures go,
// when the page is one whole-page leaf, the direction the text reads, and the links a leaf
// touches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/reflow/reflow_geometry.h"
#include "tests/document/reflow/reflow_fixture.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::AnalyseFixture;
using testing::AnalysisSummary;
using testing::ImageAt;
using testing::Lines;
using testing::ReflowPageSpec;
using testing::ShowAt;

// Four lines of a paragraph: three full ones and a short last one ending in ".".
const std::vector<std::string> kParagraph = {
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do",
    "eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim",
    "ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut",
    "aliquip ex ea commodo consequat.",
};
const std::string kFullLine = "Duis aute irure dolor in reprehenderit in voluptate velit esse";
const std::vector<std::string> kColumn = {"short column line one", "short column line two",
                                          "short column line six"};
const std::string kSpanning =
    "a line that runs across both columns of the page, twice as long as they are";

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "/") + line;
  return out;
}

class ReflowPageTest : public ::testing::Test {
 protected:
  AnalysisSummary Analyse(const std::string& content, const std::string& annots = "") {
    return AnalyseFixture(engine.Context(), ReflowPageSpec(content, annots));
  }

  testing::TestEngine engine;
};

struct BlockCase {
  const char* name;
  std::string content;
  std::string texts;
};

TEST_F(ReflowPageTest, LinesGroupIntoBlocksAndFiguresFollowTheirText) {
  const std::string p = Joined(kParagraph);
  const std::vector<BlockCase> cases = {
      {"one paragraph", Lines(72, 700, 12, kParagraph), p},
      {"a second line 1.7 font sizes below: k > 0.7",
       Lines(72, 700, 20, {kFullLine, kFullLine}), kFullLine + " || " + kFullLine},
      {"a second line at the leading", Lines(72, 700, 12, {kFullLine, kFullLine}),
       kFullLine + "/" + kFullLine},
      // Type set solid through scaled spaces, as a printer driver writes it: the step,
      // rounded to 16.16, falls a hair short of the size. The lines still do not overlap.
      {"lines set solid",
       "0.75 0 0 -0.75 28.5 813.5 cm 0.8002 0 0 0.8002 0 0 cm 1.66618 0 0 -1.66618 "
       "-47.48674 1355.45513 cm BT /F1 16 Tf 0.60018 0 0 0.60018 72 700 Tm 16 TL (" +
           kFullLine + ") Tj T* (" + kFullLine + ") Tj T* (" + kFullLine + ") Tj ET\n",
       kFullLine + "/" + kFullLine + "/" + kFullLine},
      {"a heading in a larger font", ShowAt(72, 714, "Heading", 20, "F2") +
                                         Lines(72, 700, 12, kParagraph),
       "Heading || " + p},
      {"a column-spanning line", Lines(72, 700, 12, kColumn) + ShowAt(72, 664, kSpanning),
       Joined(kColumn) + " || " + kSpanning},
      {"a column-spanning line below a picture of its width",
       Lines(72, 700, 12, kColumn) + ShowAt(72, 664, kSpanning) + ImageAt(250, 673, 100, 8),
       Joined(kColumn) + "/" + kSpanning + "|[figure]"},
      {"a short last line ending in . before a full line",
       Lines(72, 700, 12, kParagraph) + ShowAt(72, 652, kFullLine), p + " || " + kFullLine},
      {"a short last line with a picture just after it",
       Lines(72, 700, 12, kParagraph) + ShowAt(72, 652, kFullLine) + ImageAt(260, 662, 30, 10),
       p + "/" + kFullLine + "|[figure]"},
      {"a lone figure after the text", Lines(72, 700, 12, {kFullLine, kFullLine}) +
                                           ImageAt(72, 500, 100, 50),
       kFullLine + "/" + kFullLine + "|[figure]"},
      {"text after a lone figure stays in the block, the figure after the text",
       Lines(72, 700, 12, {kFullLine, kFullLine}) + ImageAt(72, 500, 100, 50) +
           ShowAt(72, 676, kFullLine),
       kFullLine + "/" + kFullLine + "|" + kFullLine + "|[figure]"},
      {"two images in a row", ImageAt(72, 500, 100, 50) + ImageAt(72, 400, 100, 50),
       "[figure] || [figure]"},
      {"an images-only page",
       ImageAt(72, 600, 100, 50) + ImageAt(72, 500, 100, 50) + ImageAt(300, 500, 100, 50),
       "[figure] || [figure] || [figure]"},
      {"image masks are no figures",
       "q 50 0 0 50 72 500 cm /Mask1 Do Q q 50 0 0 50 72 400 cm BI /W 1 /H 1 /IM true "
       "ID \x80 EI Q\n" + ShowAt(72, 700, kFullLine),
       kFullLine},
      {"text and a picture inside a form", "q /Fm1 Do Q\n", "form text|[figure]"},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysisSummary r = Analyse(c.content);
    ASSERT_FALSE(r.error) << r.error->domain << " " << r.error->code;
    EXPECT_FALSE(r.whole_page);
    EXPECT_EQ(r.orientation, 0);
    EXPECT_EQ(r.Texts(), c.texts);
  }
}


TEST_F(ReflowPageTest, AnEmptyPageIsOneWholePageLeaf) {
  const AnalysisSummary r = Analyse("0 0 1 rg 10 10 100 100 re f\n");
  ASSERT_FALSE(r.error);
  EXPECT_TRUE(r.whole_page);
  EXPECT_EQ(r.orientation, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  ASSERT_EQ(r.blocks[0].size(), 1u);
  const testing::LeafSummary& page = r.blocks[0][0];
  EXPECT_EQ(page.level, kLevelWholePage);
  EXPECT_EQ(page.kind, kKindFigure);
  EXPECT_EQ(page.range.start.OperatorIndex(), 0u);
  EXPECT_EQ(page.range.end.OperatorIndex(), 0xFFFFFFFFu);
  ASSERT_TRUE(page.rect);
  EXPECT_EQ(page.rect->x1, 612 << 16);
  EXPECT_EQ(page.rect->y1, 792 << 16);
}

TEST_F(ReflowPageTest, FigureLeavesCoverTheirPictures) {
  const AnalysisSummary r =
      Analyse(ImageAt(72, 500, 100, 50) + ShowAt(72, 700, kFullLine) + ImageAt(72, 300, 40, 20));
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.blocks.size(), 2u);
  // The first picture opened a block of its own; the second followed the text of the next.
  ASSERT_EQ(r.blocks[0].size(), 1u);
  const testing::LeafSummary& alone = r.blocks[0][0];
  EXPECT_EQ(alone.level, kLevelLeaf);
  EXPECT_EQ(alone.kind, kKindFigure);
  EXPECT_EQ(alone.word, 1u);
  ASSERT_TRUE(alone.rect);
  EXPECT_EQ(alone.rect->x0, 72 << 16);
  EXPECT_EQ(alone.rect->y0, 500 << 16);
  EXPECT_EQ(alone.rect->x1, 172 << 16);
  EXPECT_EQ(alone.rect->y1, 550 << 16);
  EXPECT_TRUE(TextPositionEqual(alone.range.start, alone.range.end));
  ASSERT_EQ(r.blocks[1].size(), 2u);
  EXPECT_EQ(r.blocks[1][0].kind, kKindTextPiece);
  const testing::LeafSummary& after = r.blocks[1][1];
  EXPECT_EQ(after.kind, kKindFigure);
  EXPECT_EQ(after.word, 0u);
  ASSERT_TRUE(after.rect);
  EXPECT_EQ(after.rect->x1, 112 << 16);
  EXPECT_EQ(after.rect->y1, 320 << 16);
  // Leaves follow content order: the second picture comes after the text's last glyph.
  EXPECT_TRUE(SixPartKeyLess(r.blocks[1][0].range.end, after.range.start));
}

// Single lines 12 units apart in 4-unit type are each a block of their own (k > 0.7).
std::string SeparateLines(int count) {
  std::string content;
  for (int i = 0; i < count; ++i) content += ShowAt(72, 780 - 12 * i, "ab", 4);
  return content;
}

TEST_F(ReflowPageTest, MoreThanSixtyBlocksMakeTheWholePage) {
  struct Case {
    int lines;
    bool whole_page;
    size_t blocks;
  };
  // The 61st block opened by the flush at the page's end is kept; one opened while a line
  // follows stops the analysis.
  for (const Case& c : {Case{60, false, 60}, Case{61, false, 61}, Case{62, true, 1},
                        Case{63, true, 1}}) {
    SCOPED_TRACE(c.lines);
    const AnalysisSummary r = Analyse(SeparateLines(c.lines));
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.whole_page, c.whole_page);
    EXPECT_EQ(r.blocks.size(), c.blocks);
    EXPECT_EQ(r.orientation, 0);
  }
  // The whole page starts at the first show that captured text.
  const AnalysisSummary r = Analyse("0 g\n" + SeparateLines(62));
  ASSERT_EQ(r.LeafCount(), 1u);
  EXPECT_EQ(r.blocks[0][0].range.start.OperatorIndex(), 5u);
  EXPECT_EQ(r.blocks[0][0].range.end.OperatorIndex(), 0xFFFFFFFFu);
}

TEST_F(ReflowPageTest, MoreThanTenThousandShowsMakeTheWholePage) {
  std::string shows = "BT /F1 10 Tf 72 700 Td\n";
  for (int i = 0; i < 10001; ++i) shows += "(a) Tj\n";
  shows += "ET\n";
  const AnalysisSummary r = Analyse(shows);
  ASSERT_FALSE(r.error);
  EXPECT_TRUE(r.whole_page);
  EXPECT_EQ(r.LeafCount(), 1u);
  shows = "BT /F1 1 Tf 72 700 Td\n";
  for (int i = 0; i < 10000; ++i) shows += "(a) Tj\n";
  shows += "ET\n";
  EXPECT_FALSE(Analyse(shows).whole_page);
}

TEST_F(ReflowPageTest, OrientationFollowsTheTextDirection) {
  struct Case {
    const char* name;
    std::string content;
    int32_t orientation;
  };
  const std::vector<Case> cases = {
      {"left to right", Lines(72, 700, 12, {kFullLine, kFullLine}), 0},
      {"bottom to top", ShowAt(300, 100, kFullLine, 10, "F1", "0 1 -1 0") +
                            ShowAt(312, 100, kFullLine, 10, "F1", "0 1 -1 0"),
       90},
      {"top to bottom", ShowAt(300, 700, kFullLine, 10, "F1", "0 -1 1 0"), 270},
      {"right to left", ShowAt(500, 700, kFullLine, 10, "F1", "-1 0 0 -1"), 180},
      // Opposite directions in equal weight have no mean direction: the page stays as it is.
      {"opposite lines of equal weight",
       ShowAt(72, 700, "abcdef") + ShowAt(400, 500, "abcdef", 10, "F1", "-1 0 0 -1"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysisSummary r = Analyse(c.content);
    ASSERT_FALSE(r.error);
    EXPECT_FALSE(r.whole_page);
    EXPECT_EQ(r.orientation, c.orientation);
  }
}

TEST_F(ReflowPageTest, VeryWideLinesKeepTheirBlock) {
  // Lines some 19,000 units long: twenty times their length tolerance leaves 32 bits.
  const std::string wide(3400, 'a');
  const AnalysisSummary r = Analyse(Lines(0, 700, 12, {wide, wide, wide}));
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(r.blocks[0].size(), 1u);
}

TEST_F(ReflowPageTest, LeavesNoteTheLinksTheirTextMeets) {
  // Annots [link, widget, link]: the widget's rectangle counts for nothing.
  const std::string annots = "[30 0 R 31 0 R 32 0 R]";
  testing::PageSpec spec =
      ReflowPageSpec(ShowAt(72, 700, kFullLine) + ShowAt(72, 400, "far below") +
                         ImageAt(300, 200, 50, 50),
                     annots);
  spec.objects[30] = "<< /Type /Annot /Subtype /Link /Rect [320 260 70 100] >>";
  spec.objects[31] = "<< /Type /Annot /Subtype /Widget /Rect [0 0 612 792] >>";
  spec.objects[32] = "<< /Type /Annot /Subtype /Link /Rect [100 695 150 710] >>";
  const AnalysisSummary r = AnalyseFixture(engine.Context(), spec);
  ASSERT_FALSE(r.error) << r.error->code;
  ASSERT_EQ(r.blocks.size(), 2u);
  // The first line meets link 2 only, through the operator that shows it.
  ASSERT_EQ(r.blocks[0].size(), 1u);
  ASSERT_EQ(r.blocks[0][0].links.size(), 1u);
  EXPECT_EQ(r.blocks[0][0].links[0].link_index, 2);
  EXPECT_EQ(r.blocks[0][0].links[0].operator_index, r.blocks[0][0].range.start.OperatorIndex());
  // The picture lies in link 0's rectangle (normalised from its corners): the figure leaf
  // notes it with the picture's own operator.
  ASSERT_EQ(r.blocks[1].size(), 2u);
  const testing::LeafSummary& figure = r.blocks[1][1];
  EXPECT_EQ(figure.kind, kKindFigure);
  ASSERT_EQ(figure.links.size(), 1u);
  EXPECT_EQ(figure.links[0].link_index, 0);
  EXPECT_EQ(figure.links[0].operator_index, figure.range.start.OperatorIndex());
}

TEST_F(ReflowPageTest, LinksMeetTextThatRunsUp) {
  // The second line joins a block whose frame reads along +y: the link's rectangle is taken
  // in that frame, so it meets the line it covers and not the other.
  testing::PageSpec spec = ReflowPageSpec(ShowAt(300, 100, kFullLine, 10, "F1", "0 1 -1 0") +
                                              ShowAt(312, 100, kFullLine, 10, "F1", "0 1 -1 0"),
                                          "[30 0 R]");
  spec.objects[30] = "<< /Type /Annot /Subtype /Link /Rect [305 100 320 200] >>";
  const AnalysisSummary r = AnalyseFixture(engine.Context(), spec);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.orientation, 90);
  ASSERT_EQ(r.LeafCount(), 1u);
  const testing::LeafSummary& leaf = r.blocks[0][0];
  ASSERT_EQ(leaf.links.size(), 1u);
  EXPECT_EQ(leaf.links[0].link_index, 0);
  EXPECT_EQ(leaf.links[0].operator_index, leaf.range.end.OperatorIndex());
}

TEST_F(ReflowPageTest, DamagedContentGivesAnAnalysisOrAnError) {
  struct Case {
    const char* name;
    std::string content;
    // The text the analysis keeps; empty when it ends with an error.
    std::string texts;
  };
  const std::vector<Case> cases = {
      {"operators with bad operands are dropped",
       "BT /F1 10 Tf (x) Td 72 700 Td (" + kFullLine + ") Tj ET (bad) j q 1 0 0 cm Q\n",
       kFullLine},
      {"a missing picture is dropped", ShowAt(72, 700, kFullLine) + "/Nothing Do\n", kFullLine},
      {"a show without a font", "BT 72 700 Td (x) Tj ET\n", ""},
      {"a picture mapped past 16.16", "q 30000 0 0 30000 30000 30000 cm /Im1 Do Q\n" +
                                          ShowAt(72, 700, kFullLine),
       "[figure] || " + kFullLine},
      {"an inline image without its data", ShowAt(72, 700, kFullLine) + "BI /W 4 /H 4 /CS /G "
                                                                        "/BPC 8 ID \x80 EI\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysisSummary r = Analyse(c.content);
    if (c.texts.empty()) {
      ASSERT_TRUE(r.error);
      EXPECT_STREQ(r.error->domain, kRuntimeDomain);
      continue;
    }
    ASSERT_FALSE(r.error) << r.error->domain << " " << r.error->code;
    EXPECT_EQ(r.Texts(), c.texts);
  }
}

TEST_F(ReflowPageTest, MalformedAnnotsAreAnError) {
  struct Case {
    const char* name;
    std::string annots;
  };
  for (const Case& c : {Case{"an element that is not a dictionary", "[5 30 0 R]"},
                        Case{"a link without Rect", "[30 0 R]"},
                        Case{"a link with a short Rect", "[31 0 R]"},
                        Case{"Annots that is not an array", "30 0 R"}}) {
    SCOPED_TRACE(c.name);
    testing::PageSpec spec = ReflowPageSpec(ShowAt(72, 700, kFullLine), c.annots);
    spec.objects[30] = "<< /Type /Annot /Subtype /Link >>";
    spec.objects[31] = "<< /Type /Annot /Subtype /Link /Rect [1 2 3] >>";
    const AnalysisSummary r = AnalyseFixture(engine.Context(), spec);
    ASSERT_TRUE(r.error);
    EXPECT_STREQ(r.error->domain, kRuntimeDomain);
    EXPECT_EQ(r.error->code, kMalformed);
  }
}

}  // namespace
}  // namespace scryva
