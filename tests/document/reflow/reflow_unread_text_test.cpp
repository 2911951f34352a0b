// Text whose codes read as nothing or as control characters is grouped by where its glyphs
// stand: its lines and blocks, and so its reflowed column, are those of the same page whose
// font reads as the letters it draws.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "tests/document/reflow/ink_pages.h"
#include "tests/document/reflow/reflow_tool_fixture.h"
#include "tests/support/png_image.h"

namespace scryva {
namespace {

using testing::WordParting;

class ReflowUnreadTextTest : public testing::ReflowToolTest {
 protected:
  // The page's blocks and leaves with their content ranges, without the leaves' text (the
  // unread page has none to show).
  std::string Leaves(const testing::PageSpec& spec) {
    std::istringstream blocks(Run(spec, " 1 --blocks"));
    std::string out;
    for (std::string line; std::getline(blocks, line);) {
      if (line.rfind("    | ", 0) != 0) out += line + "\n";
    }
    return out;
  }

  std::optional<testing::RgbImage> Column(const testing::PageSpec& spec,
                                          const std::string& name) {
    const std::string path = scratch_.File(name + ".png");
    const std::string out = Run(spec, " 1 --width 240 -o " + path);
    EXPECT_EQ(out.substr(0, 10), "0\nheight: ") << name << ": " << out;
    return testing::ReadRgbPng(path);
  }
};

TEST_F(ReflowUnreadTextTest, UnreadGlyphsFormTheBlocksAndColumnOfTheirLetteredTwin) {
  struct Case {
    const char* name;
    int space_code;
    WordParting parting;
  };
  const Case cases[] = {
      {"controls", 0, WordParting::kSpaces},
      {"controls_dotted_spaces", 0x2E, WordParting::kSpaces},
      // Codes that read as nothing, words parted by gaps only.
      {"gaps", 0, WordParting::kGaps},
      // Codes that read as nothing, every glyph a string of its own: each line's first glyph
      // begins that line.
      {"glyph_strings", 0, WordParting::kGlyphStrings},
  };
  for (const Case& c : cases) {
    const testing::PageSpec unread = testing::ControlCodedPage(false, c.space_code, c.parting);
    const testing::PageSpec lettered = testing::ControlCodedPage(true, c.space_code, c.parting);
    const std::string leaves = Leaves(lettered);
    // The heading and the paragraph.
    EXPECT_NE(leaves.find("block 2\n"), std::string::npos) << c.name << ":\n" << leaves;
    EXPECT_EQ(leaves.find("block 3\n"), std::string::npos) << c.name << ":\n" << leaves;
    EXPECT_EQ(Leaves(unread), leaves) << c.name;

    const std::optional<testing::RgbImage> column = Column(unread, std::string(c.name));
    const std::optional<testing::RgbImage> twin =
        Column(lettered, std::string(c.name) + "_lettered");
    if (!column || !twin) {
      ADD_FAILURE() << c.name << ": no column drawn";
      continue;
    }
    // Line for line and glyph for glyph.
    EXPECT_EQ(column->height, twin->height) << c.name;
    EXPECT_TRUE(column->width == twin->width && column->pixels == twin->pixels) << c.name;
  }
}

}  // namespace
}  // namespace scryva
