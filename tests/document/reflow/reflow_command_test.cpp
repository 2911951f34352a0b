// scryva-tool reflow on written pages: a page of a heading, two columns drawn column by
// column, a picture between two paragraphs and a footer gives its blocks in content order,
// each block's figures after its text; the whole-page fallback; bad arguments and files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/document/reflow/reflow_fixture.h"
#include "tests/document/reflow/reflow_tool_fixture.h"

namespace scryva {
namespace {

using testing::ImageAt;
using testing::Lines;
using testing::ReflowPageSpec;
using testing::ShowAt;

using ReflowCommandTest = testing::ReflowToolTest;

std::string TwoColumnPage() {
  std::string content = ShowAt(72, 740, "Reflow of a page", 18, "F2");
  // The left column: a paragraph, a picture, a paragraph.
  content += Lines(72, 700, 12,
                   {"The first paragraph opens the left", "column of the page and runs on over",
                    "three full lines before its short", "last line."});
  content += ImageAt(72, 560, 200, 90);
  content += Lines(72, 540, 12,
                   {"The second paragraph follows the", "picture and ends the left column of",
                    "the page after a few words more."});
  // The right column, drawn after the left one.
  content += Lines(320, 700, 12,
                   {"The third paragraph starts at the", "top of the right column and goes",
                    "on to its end."});
  content += Lines(320, 652, 12,
                   {"The fourth paragraph is the last", "one of the right column and of the",
                    "text on the whole page."});
  content += ShowAt(290, 40, "Page 1", 8);
  return content;
}

TEST_F(ReflowCommandTest, ABlockPerParagraphInContentOrderFiguresAfterTheirText) {
  EXPECT_EQ(Run(ReflowPageSpec(TwoColumnPage()), " --blocks"),
            "0\n"
            "orientation: 0\n"
            "whole-page: no\n"
            "block 1\n"
            "  text 4.0.0.0 4.0.15.0 - links: none\n"
            "    | Reflow of a page\n"
            "block 2\n"
            "  text 9.0.0.0 24.0.9.0 - links: none\n"
            "    | The first paragraph opens the left\n"
            "    | column of the page and runs on over\n"
            "    | three full lines before its short\n"
            "    | last line.\n"
            "  figure 28.0.0.0 28.0.0.0 72 560 272 650 links: none\n"
            "block 3\n"
            "  text 33.0.0.0 43.0.31.0 - links: none\n"
            "    | The second paragraph follows the\n"
            "    | picture and ends the left column of\n"
            "    | the page after a few words more.\n"
            "block 4\n"
            "  text 48.0.0.0 58.0.13.0 - links: none\n"
            "    | The third paragraph starts at the\n"
            "    | top of the right column and goes\n"
            "    | on to its end.\n"
            "block 5\n"
            "  text 63.0.0.0 73.0.22.0 - links: none\n"
            "    | The fourth paragraph is the last\n"
            "    | one of the right column and of the\n"
            "    | text on the whole page.\n"
            "block 6\n"
            "  text 78.0.0.0 78.0.5.0 - links: none\n"
            "    | Page 1\n");
}

TEST_F(ReflowCommandTest, APageWithoutTextIsTheWholePage) {
  testing::PageSpec spec = ReflowPageSpec("0 0 1 rg 10 10 50 50 re f\n", "[30 0 R]");
  spec.objects[30] = "<< /Type /Annot /Subtype /Link /Rect [0 0 100 100] >>";
  EXPECT_EQ(Run(spec, " 1 --blocks"),
            "0\n"
            "orientation: 0\n"
            "whole-page: yes\n"
            "fallback: nothing found\n"
            "block 1\n"
            "  page 0.0.0.0 4294967295.0.0.0 0 0 612 792 links: none\n");
}

TEST_F(ReflowCommandTest, BadArgumentsAndPagesAreRefused) {
  const testing::PageSpec spec = ReflowPageSpec(ShowAt(72, 700, "text"));
  // The analysis is the only output so far: --blocks is required.
  EXPECT_EQ(Run(spec, "").substr(0, 2), "2\n");
  EXPECT_EQ(Run(spec, " 0 --blocks").substr(0, 2), "2\n");
  EXPECT_EQ(Run(spec, " 2 --blocks").substr(0, 2), "1\n");
  testing::PageSpec bad = ReflowPageSpec(ShowAt(72, 700, "text"), "[30 0 R]");
  bad.objects[30] = "<< /Type /Annot /Subtype /Link >>";
  const std::string out = Run(bad, " --blocks");
  EXPECT_EQ(out.substr(0, 2), "1\n");
  EXPECT_NE(out.find("error: analysing page 1 of FILE: malformed data (velantria_runtime 2)\n"),
            std::string::npos)
      << out;
}

// A column of any width breaks the line at its spaces, never inside a time, a number or a word
// with an apostrophe.
TEST_F(ReflowCommandTest, ColumnsNeverBreakInsideNumbersOrWords) {
  const std::string line = "at 12:30 the value 3.14159 rose to 1,000.50 and isn't it so";
  const std::string tokens[] = {"12:30", "3.14159", "1,000.50", "isn't"};
  for (int width = 90; width <= 300; width += 7) {
    SCOPED_TRACE(width);
    const std::string text =
        Run(ReflowPageSpec(ShowAt(72, 700, line, 12)), " --width " + std::to_string(width) +
                                                           " --text");
    ASSERT_EQ(text.substr(0, 2), "0\n");
    std::string joined;
    for (char c : text.substr(text.find('\n', 2) + 1)) joined += c == '\n' ? ' ' : c;
    for (const std::string& token : tokens) {
      EXPECT_NE(joined.find(" " + token + " "), std::string::npos) << token << " in " << text;
    }
  }
}

}  // namespace
}  // namespace scryva
