// The reflowed column holds the ink of the page: its glyphs are moved, none piled on another,
// cut or dropped. Text whose codes read as control characters stands in the column as the same
// text with real letters does; text filled with a shading pattern keeps the pattern's colours
// wherever its glyphs land; a line that switches between a Type 0 and a simple font inside one
// text object, each TJ array opening with an empty string, draws every glyph.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/document/reflow/ink_pages.h"
#include "tests/document/reflow/reflow_tool_fixture.h"
#include "tests/support/png_image.h"

namespace scryva {
namespace {

// How much ink a picture holds: the sum over its pixels of their darkness. Anti-aliased
// edges count by their coverage, so a glyph holds the same ink wherever it lands.
uint64_t Ink(const testing::RgbImage& image) {
  uint64_t ink = 0;
  for (const uint8_t v : image.pixels) ink += 255u - v;
  return ink;
}

class ReflowColumnInkTest : public testing::ReflowToolTest {
 protected:
  // The page as render draws it at 96 dpi, or its column 240 pixels wide.
  std::optional<testing::RgbImage> Draw(const testing::PageSpec& spec, const std::string& name,
                                        bool column) {
    const std::string path = scratch_.File(name + ".png");
    const std::string out = column ? Run(spec, " 1 --width 240 -o " + path)
                                   : Run(spec, " 1 -o " + path, "render");
    EXPECT_EQ(out.substr(0, column ? 10 : 2), column ? "0\nheight: " : "0\n")
        << name << ": " << out;
    return testing::ReadRgbPng(path);
  }

  // The column's ink is the page's, within a twentieth.
  void ExpectColumnHoldsPageInk(const testing::PageSpec& spec, const std::string& name) {
    const std::optional<testing::RgbImage> page = Draw(spec, name + "_page", false);
    const std::optional<testing::RgbImage> column = Draw(spec, name + "_column", true);
    ASSERT_TRUE(page && column) << name;
    const double page_ink = static_cast<double>(Ink(*page));
    const double column_ink = static_cast<double>(Ink(*column));
    ASSERT_GT(page_ink, 0) << name;
    EXPECT_NEAR(column_ink / page_ink, 1.0, 0.05) << name << ": page " << page_ink
                                                 << ", column " << column_ink;
  }
};

// Words parted by spaces and by gaps; the space's code reads as a control character, or as
// '.' among the control characters of the letters.
TEST_F(ReflowColumnInkTest, GlyphsOfControlCharactersStandInTheColumnAsLettersDo) {
  for (const int space_code : {0, 0x2E}) {
    const std::string name = "control_" + std::to_string(space_code);
    const testing::PageSpec control = testing::ControlCodedPage(false, space_code);
    ExpectColumnHoldsPageInk(control, name);
    // Line for line and glyph for glyph, the column of the same page whose font reads as the
    // letters it draws.
    const std::optional<testing::RgbImage> column = Draw(control, name + "_column", true);
    const std::optional<testing::RgbImage> lettered =
        Draw(testing::ControlCodedPage(true, space_code), name + "_lettered", true);
    ASSERT_TRUE(column && lettered) << name;
    ASSERT_EQ(column->width, lettered->width) << name;
    ASSERT_EQ(column->height, lettered->height) << name;
    EXPECT_TRUE(column->pixels == lettered->pixels) << name;
  }
  // Codes that read as no text at all, words parted only by gaps: the lines still break
  // between the words, none running past the column's edge.
  ExpectColumnHoldsPageInk(testing::ControlCodedPage(false, 0, testing::WordParting::kGaps),
                           "gaps");
}

TEST_F(ReflowColumnInkTest, TextFilledWithAShadingPatternKeepsItsColoursInTheColumn) {
  ExpectColumnHoldsPageInk(testing::ShadingFilledPage(), "shading");
}

TEST_F(ReflowColumnInkTest, ALineSwitchingFontsInOneTextObjectDrawsEveryGlyph) {
  const testing::PageSpec date = testing::FontSwitchingDatePage();
  ExpectColumnHoldsPageInk(date, "date");
  // The placed text reads the whole line, as before.
  EXPECT_EQ(Run(date, " 1 --width 240 --text"),
            "0\nheight: 25.69963 leaves: 1 replays: 1\n- Berlin, den\n28.11.2016 -\n");
}

}  // namespace
}  // namespace scryva
