// A paragraph whose producer hyphenated its words with soft hyphens at the line ends: the
// reflowed column joins each broken word without its hyphen and without a space, so it reads
// and looks as the same words set on one line do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/document/reflow/reflow_fixture.h"
#include "tests/document/reflow/reflow_tool_fixture.h"
#include "tests/support/png_image.h"

namespace scryva {
namespace {

using testing::Lines;
using testing::ReflowPageSpec;

using ReflowSoftHyphenTest = testing::ReflowToolTest;

// F1 with a ToUnicode map that reads code 0xAD as the soft hyphen, as a typesetter's
// hyphenation glyph maps.
testing::PageSpec SoftHyphenPage(const std::vector<std::string>& lines) {
  testing::PageSpec spec = ReflowPageSpec(Lines(72, 700, 14, lines, 12));
  spec.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                    "/WinAnsiEncoding /ToUnicode 20 0 R >>";
  spec.streams[20] = {
      "<< >>", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
               "/CMapName /Test-UCS def /CMapType 2 def\n"
               "1 begincodespacerange <00> <FF> endcodespacerange\n"
               "1 beginbfrange <20> <7E> <0020> endbfrange\n"
               "1 beginbfchar <AD> <00AD> endbfchar\n"
               "endcmap CMapName currentdict /CMap defineresource pop end end\n"};
  return spec;
}

TEST_F(ReflowSoftHyphenTest, AWordBrokenAtALineEndIsJoinedWithoutItsHyphen) {
  const testing::PageSpec broken = SoftHyphenPage(
      {"The reader of this docu\\255", "ment will have to fol\\255", "low it to the end."});
  const testing::PageSpec whole =
      SoftHyphenPage({"The reader of this document will have to follow it to the end."});
  // The text as placed: the broken words whole, no space inside them.
  const std::string text = Run(broken, " --width 600 --text");
  EXPECT_EQ(text, Run(whole, " --width 600 --text"));
  EXPECT_NE(text.find("this document will have to follow it"), std::string::npos) << text;
  // The column's ink: the hyphens are gone, nothing is drawn where the words join.
  const std::string broken_png = scratch_.File("broken.png");
  const std::string whole_png = scratch_.File("whole.png");
  ASSERT_EQ(Run(broken, " --width 600 -o " + broken_png).substr(0, 2), "0\n");
  ASSERT_EQ(Run(whole, " --width 600 -o " + whole_png).substr(0, 2), "0\n");
  const std::optional<testing::RgbImage> a = testing::ReadRgbPng(broken_png);
  const std::optional<testing::RgbImage> b = testing::ReadRgbPng(whole_png);
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_EQ(a->width, b->width);
  EXPECT_EQ(a->height, b->height);
  EXPECT_TRUE(a->pixels == b->pixels);
}

}  // namespace
}  // namespace scryva
