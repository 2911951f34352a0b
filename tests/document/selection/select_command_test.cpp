// scryva-tool select on fixture documents: the range's ends and text, its outline over the
// rendered page, and the errors of bad requests.

#include <gtest/gtest.h>

#include <string>

#include "tests/document/selection/selection_fixture.h"
#include "scryva_build_paths.h"
#include "tests/document/tool_command_fixture.h"
#include "tests/support/png_image.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

constexpr char kTwoLines[] =
    "BT /F1 20 Tf 72 700 Td (Hello world) Tj 0 -30 Td (Second line) Tj ET";

class SelectCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
  }

  // Exit code, standard output, then standard error.
  std::string Run(const std::string& options) {
    return testing::RunToolOnBytes(scratch_, SCRYVA_TOOL_PATH, "select",
                                   testing::SelectionFixtureBytes({{kTwoLines}}), options);
  }

  testing::ScratchDirectory scratch_;
};

TEST_F(SelectCommandTest, PrintsTheEndsAndTheTextOfTheRange) {
  // Operators are counted from 1: BT 1, Tf 2, Td 3, Tj 4, Td 5, Tj 6.
  EXPECT_EQ(Run(" 1 100 700 120 670"), "0\nstart 1 4 0 2 0\nend 1 6 0 4 0 1\nllo world\nSecon\n");
  EXPECT_EQ(Run(" 1 100 690 130 730 --mode 1"), "0\nstart 1 4 0 3 0\nend 1 4 0 5 0 1\nlo \n");
  // Two equal points in mode 2 give a caret: no text.
  EXPECT_EQ(Run(" 1 100 700 100 700 --mode 2"), "0\nstart 1 4 0 2 0\nend 1 4 0 2 0 0\n");
  EXPECT_EQ(Run(" 1 300 300 310 310"), "0\nno range\n");
}

TEST_F(SelectCommandTest, BadRequestsAreRefused) {
  EXPECT_EQ(Run(" 2 0 0 10 10").substr(0, 2), "1\n");
  EXPECT_EQ(Run(" 1 0 0 10 10 --mode 3").substr(0, 2), "2\n");
  EXPECT_EQ(Run(" 1 0 zero 10 10").substr(0, 2), "2\n");
  EXPECT_EQ(Run(" 1 0 0 10 1e9").substr(0, 2), "2\n");
  EXPECT_EQ(Run(" 0 0 0 10 10").substr(0, 2), "2\n");
  EXPECT_EQ(Run(" 1 0 0 10").substr(0, 2), "2\n");
}

TEST_F(SelectCommandTest, TheOutlineShowsGreenOverWhiteOnlyOverTheRange) {
  const std::string png = scratch_.File("outlined.png");
  const std::string out = Run(" 1 72 700 90 700 -o " + png + " --dpi 72");
  ASSERT_EQ(out.substr(0, 2), "0\n") << out;
  const auto image = testing::ReadRgbPng(png);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 612);
  int green_inside = 0;
  int green_outside = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const uint8_t* p = &image->pixels[(static_cast<size_t>(y) * image->width + x) * 3];
      if (!(p[0] == 0 && p[1] == 255 && p[2] == 0)) continue;
      // "He" of the first line: x 72..97.6, from above the ascent to below the baseline.
      const bool inside = x >= 72 && x < 98 && y >= 72 && y < 99;
      (inside ? green_inside : green_outside) += 1;
    }
  }
  EXPECT_GT(green_inside, 100);
  EXPECT_EQ(green_outside, 0);
}

}  // namespace
}  // namespace scryva
