// The reflow's page analysis over written pages: which lines make a block, where figures go,
// when the page is one whole-page leaf, the direction the text reads, and the links a leaf
// touches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace scryva
