// scryva-tool reflow --width on written pages, set beside pictures that were looked at: two
// columns read as one, text turned a quarter and a page turned a quarter, a picture between
// two paragraphs, and a column cut into screens without cutting a line. The text placed from
// the columns is checked line by line.
//
// SCRYVA_WRITE_GOLDENS=1 writes the pictures as the new goldens.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/document/reflow/reflow_fixture.h"
#include "scryva_build_paths.h"
#include "tests/document/reflow/reflow_tool_fixture.h"
#include "tests/support/png_image.h"

namespace scryva {
namespace {

using testing::ImageAt;
using testing::Lines;
using testing::ReflowPageSpec;
using testing::ShowAt;

std::string GoldenPath(const std::string& name) {
  return std::string(SCRYVA_SOURCE_DIR) + "/tests/document/reflow/goldens/" + name + ".png";
}

class ReflowPictureTest : public testing::ReflowToolTest {
 protected:
  // The picture of `spec` reflowed with `options` is the golden `name`.
  void CheckPicture(const std::string& name, const testing::PageSpec& spec,
                    const std::string& options) {
    const std::string path = scratch_.File(name + ".png");
    const std::string out = Run(spec, options + " -o " + path);
    ASSERT_EQ(out.substr(0, 10), "0\nheight: ") << name << ": " << out;
    const std::optional<testing::RgbImage> ours = testing::ReadRgbPng(path);
    ASSERT_TRUE(ours.has_value()) << name;
    const char* write = std::getenv("SCRYVA_WRITE_GOLDENS");
    if (write != nullptr && std::string(write) == "1") {
      ASSERT_TRUE(testing::WriteRgbPng(GoldenPath(name), *ours)) << name;
      return;
    }
    const std::optional<testing::RgbImage> golden = testing::ReadRgbPng(GoldenPath(name));
    ASSERT_TRUE(golden.has_value()) << "missing golden " << name;
    ASSERT_EQ(ours->width, golden->width) << name;
    ASSERT_EQ(ours->height, golden->height) << name;
    size_t differing = 0;
    for (size_t i = 0; i < ours->pixels.size(); ++i) {
      differing += ours->pixels[i] != golden->pixels[i];
    }
    EXPECT_EQ(differing, 0u) << name;
  }
};

// Two columns, drawn one after the other.
std::string Columns() {
  return Lines(72, 700, 14,
               {"The left column starts the text", "and its lines run down to here."}, 12) +
         Lines(330, 700, 14,
               {"The right column goes on from", "there and ends the page's text."}, 12);
}

std::string Paragraphs(double y) {
  return Lines(72, y, 14,
               {"A first paragraph of a few lines", "that the column takes in turn,",
                "wrapping where the words allow."},
               12) +
         Lines(72, y - 60, 14,
               {"A second paragraph follows it", "and ends the text of the page."}, 12);
}

TEST_F(ReflowPictureTest, ColumnsReadAsOne) {
  CheckPicture("two_columns_240", ReflowPageSpec(Columns()), " --width 240");
  const std::string text = Run(ReflowPageSpec(Columns()), " --width 240 --text");
  EXPECT_EQ(text.substr(text.find('\n', 2) + 1),
            "The left column starts the text\nand its lines run down to here.\n\n"
            "The right column goes on from\nthere and ends the page's text.\n");
}

TEST_F(ReflowPictureTest, TurnedTextAndTurnedPagesReadUpright) {
  // Lines that read upward: the column sets them upright, as it does a page turned a quarter.
  std::string upward;
  const char* lines[] = {"Text that reads upward", "on the page, line after", "line to the right."};
  for (int i = 0; i < 3; ++i) upward += ShowAt(100 + 14 * i, 100, lines[i], 12, "F1", "0 1 -1 0");
  CheckPicture("rotated_text_240", ReflowPageSpec(upward), " --width 240");
  testing::PageSpec turned = ReflowPageSpec(Paragraphs(700));
  turned.page_entries = "/Rotate 90";
  CheckPicture("rotate_90_page_240", turned, " --width 240");
}

TEST_F(ReflowPictureTest, AFigureStandsBetweenParagraphs) {
  const std::string content = Lines(72, 700, 14, {"Above the picture, a line."}, 12) +
                              ImageAt(72, 560, 200, 100) +
                              Lines(72, 520, 14, {"Below the picture, another."}, 12);
  CheckPicture("figure_between_240", ReflowPageSpec(content), " --width 240");
}

// A scanned page: the picture of the page, and over it the text that recognition laid there,
// invisible (render mode 3). The reflow view shows that text; drawn whole, the page shows
// only its picture.
testing::PageSpec ScannedPage() {
  std::string text = Paragraphs(700);
  for (size_t at = text.find("BT "); at != std::string::npos; at = text.find("BT ", at + 1)) {
    text.insert(at + 3, "3 Tr ");
  }
  return ReflowPageSpec(ImageAt(36, 500, 540, 260) + text);
}

TEST_F(ReflowPictureTest, ScannedPageShowsItsInvisibleText) {
  CheckPicture("scanned_page_240", ScannedPage(), " --width 240");
  const std::string text = Run(ScannedPage(), " --width 240 --text");
  EXPECT_NE(text.find("A first paragraph of a few lines"), std::string::npos) << text;
}

TEST_F(ReflowPictureTest, ScreensCutNoLine) {
  std::string content;
  for (int i = 0; i < 4; ++i) content += Paragraphs(740 - 150 * i);
  CheckPicture("screens_240x320", ReflowPageSpec(content), " --width 240 --screen 320");
}

}  // namespace
}  // namespace scryva
