// A paragraph whose producer hyphenated its words with soft hyphens at the line ends: the
// reflowed column joins each broken word without its hyphen and without a space, so it reads
// and looks as the same words set on one line do.

#include <gtest/gtest.h>

#include <string>

#include "scryva_build_paths.h"
#include "tests/document/reflow/soft_hyphen_page.h"
#include "tests/document/tool_command_fixture.h"
#include "tests/support/png_image.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

class ReflowSoftHyphenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
  }
  std::string Reflow(const std::string& bytes, const std::string& options) {
    return testing::RunToolOnBytes(scratch_, SCRYVA_TOOL_PATH, "reflow", bytes, options);
  }
  testing::ScratchDirectory scratch_;
};

TEST_F(ReflowSoftHyphenTest, AWordBrokenAtALineEndIsJoinedWithoutItsHyphen) {
  const std::string broken = testing::WriteSoftHyphenPage(
      {"The reader of this docu\\255", "ment will have to fol\\255", "low it to the end."});
  const std::string whole = testing::WriteSoftHyphenPage(
      {"The reader of this document will have to follow it to the end."});
  // The text as placed: the broken words whole, no space inside them.
  const std::string text = Reflow(broken, " 1 --width 600 --text");
  EXPECT_EQ(text, Reflow(whole, " 1 --width 600 --text"));
  EXPECT_NE(text.find("this document will have to follow it"), std::string::npos) << text;
  // The column's ink: the hyphens are gone, nothing is drawn where the words join.
  const std::string broken_png = scratch_.File("broken.png");
  const std::string whole_png = scratch_.File("whole.png");
  ASSERT_EQ(Reflow(broken, " 1 --width 600 -o " + broken_png).substr(0, 2), "0\n");
  ASSERT_EQ(Reflow(whole, " 1 --width 600 -o " + whole_png).substr(0, 2), "0\n");
  const std::optional<testing::RgbImage> a = testing::ReadRgbPng(broken_png);
  const std::optional<testing::RgbImage> b = testing::ReadRgbPng(whole_png);
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_EQ(a->width, b->width);
  EXPECT_EQ(a->height, b->height);
  EXPECT_TRUE(a->pixels == b->pixels);
}

}  // namespace
}  // namespace scryva
