// Text the page never shows stays out of the reflowed column: a book's printer's marks and slug
// line lie beside its crop box, the marks in a font of thin bars with wide advances, so their
// advances reach into the page while their ink does not. The column (its pixels and its
// placed text) must be the one of the same page without them, and the page's text must not
// read them either; a word that crosses the crop box's edge still shows.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/document/reflow/bar_glyph_page.h"
#include "tests/document/reflow/reflow_fixture.h"
#include "tests/document/reflow/reflow_tool_fixture.h"
#include "tests/support/png_image.h"

namespace scryva {
namespace {

using testing::ShowAt;

// A mark of the marks font F3 (one bar, 4 ems of advance) at (x, y), 12 points.
std::string MarkAt(double x, double y) {
  char text[96];
  std::snprintf(text, sizeof text, "BT /F3 12 Tf 1 0 0 1 %g %g Tm <0001> Tj ET\n", x, y);
  return text;
}

testing::PageSpec CroppedPage(const std::string& outside) {
  const std::string body =
      ShowAt(30, 700, "Edge words cross the crop box", 11) +
      testing::Lines(72, 680, 16,
                     {"Lima opens the body text of the book page,",
                      "and Mike goes on with more words of it,",
                      "until November ends the last line here."},
                     11);
  testing::PageSpec spec = testing::ReflowPageSpec(outside + body);
  spec.page_entries = "/CropBox [36 36 576 756]";
  spec.resources = "<< /Font << /F1 5 0 R /F3 20 0 R >> >>";
  const testing::BarFontObjects marks =
      testing::WriteBarType0Font(testing::BarAlphabet{U"|"}, 20, "1 [4000]");
  spec.objects.insert(marks.objects.begin(), marks.objects.end());
  spec.streams.insert(marks.streams.begin(), marks.streams.end());
  return spec;
}

class ReflowCropBoxTest : public testing::ReflowToolTest {
 protected:
  std::optional<testing::RgbImage> Column(const testing::PageSpec& spec,
                                          const std::string& name) {
    const std::string path = scratch_.File(name + ".png");
    const std::string out = Run(spec, " 1 --width 240 -o " + path);
    EXPECT_EQ(out.substr(0, 10), "0\nheight: ") << name << ": " << out;
    return testing::ReadRgbPng(path);
  }
};

TEST_F(ReflowCropBoxTest, MarksAndSlugBesideTheCropBoxStayOutOfTheColumn) {
  // Marks left of the crop box whose advances reach 30 points into it, one above it, and the
  // slug line below it, all drawn before the page's text, as printers' files draw them.
  const std::string outside = MarkAt(5, 700) + MarkAt(5, 400) + MarkAt(12, 100) +
                              MarkAt(300, 770) + ShowAt(60, 12, "SLUG Book_12.indd 12", 8);
  const testing::PageSpec marked = CroppedPage(outside);
  const testing::PageSpec plain = CroppedPage("");

  const std::string text = Run(marked, " 1", "text");
  EXPECT_EQ(text, Run(plain, " 1", "text"));
  EXPECT_NE(text.find("Edge words"), std::string::npos) << text;
  const std::string placed = Run(marked, " 1 --width 240 --text");
  EXPECT_EQ(placed, Run(plain, " 1 --width 240 --text"));
  EXPECT_EQ(placed.find('|'), std::string::npos) << placed;
  EXPECT_NE(placed.find("Edge words"), std::string::npos) << placed;

  const std::optional<testing::RgbImage> with_marks = Column(marked, "marked");
  const std::optional<testing::RgbImage> without = Column(plain, "plain");
  ASSERT_TRUE(with_marks && without);
  ASSERT_EQ(with_marks->width, without->width);
  ASSERT_EQ(with_marks->height, without->height);
  EXPECT_TRUE(with_marks->pixels == without->pixels);
}

}  // namespace
}  // namespace scryva
