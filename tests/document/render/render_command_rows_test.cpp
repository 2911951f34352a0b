// scryva-tool render writes its PNG from the page painter a band of rows at a time: every row
// lands in its place across the bands, the 16-bit dither follows the page's rows through the
// bands, and standard output gets the same picture as a file.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/external_tools.h"
#include "scryva_build_paths.h"
#include "tests/support/png_image.h"
#include "tests/support/test_pdf_writer.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

using testing::ShellQuote;

// 100 rows of 1 pt at 72 dpi, each its own colour (steps of 60 in red, green and blue that
// colour conversion cannot confuse), over more than three bands and a short last one; a flat
// mid grey column at the right shows the dither.
constexpr int kWidth = 60;
constexpr int kHeight = 100;

int RowColour(int y, int channel) {
  const int digit[3] = {y % 5, y / 5 % 5, y / 25};
  return digit[channel] * 60;
}

class RenderCommandRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 100] /Contents 4 0 R >>");
    std::string content;
    for (int y = 0; y < kHeight; ++y) {
      for (int channel = 0; channel < 3; ++channel) {
        content += std::to_string(RowColour(y, channel) / 255.0) + " ";
      }
      content += "rg 0 " + std::to_string(kHeight - 1 - y) + " 40 1 re f\n";
    }
    content += "0.5 0.5 0.5 rg 40 0 20 100 re f";
    writer.AddStream(4, "<< >>", content);
    writer.SetTrailer("/Root 1 0 R");
    file_ = scratch_.File("rows.pdf");
    writer.WriteTo(file_);
  }

  testing::RgbImage Render(const std::string& options, bool to_stdout = false) {
    const std::string png = scratch_.File("rows.png");
    std::remove(png.c_str());
    const std::string out = to_stdout ? " -o - > " + ShellQuote(png) : " -o " + ShellQuote(png);
    const auto result = testing::RunCommand(ShellQuote(SCRYVA_TOOL_PATH) + " render " +
                                            ShellQuote(file_) + " --dpi 72" + options + out);
    EXPECT_EQ(result.exit_code, 0);
    auto picture = testing::ReadRgbPng(png);
    EXPECT_TRUE(picture.has_value());
    return picture.value_or(testing::RgbImage{});
  }

  static const uint8_t* Pixel(const testing::RgbImage& image, int x, int y) {
    return &image.pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3];
  }

  testing::ScratchDirectory scratch_;
  std::string file_;
};

TEST_F(RenderCommandRowsTest, EveryRowLandsInItsPlace) {
  const testing::RgbImage file = Render("");
  ASSERT_EQ(file.width, kWidth);
  ASSERT_EQ(file.height, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(Pixel(file, 10, y)[channel], RowColour(y, channel), 10) << "row " << y;
    }
  }
  // 32-bit pixels and standard output carry the same picture.
  EXPECT_EQ(Render(" --pixels bgrx32").pixels, file.pixels);
  EXPECT_EQ(Render("", true).pixels, file.pixels);
}

TEST_F(RenderCommandRowsTest, SixteenBitDitherFollowsThePageRowsAcrossBands) {
  const testing::RgbImage picture = Render(" --pixels rgb565");
  ASSERT_EQ(picture.height, kHeight);
  // Flat grey dithers 2 x 2: every row equals the row two above it, band edges included.
  for (int y = 2; y < kHeight; ++y) {
    for (int x = 40; x < kWidth; ++x) {
      ASSERT_EQ(Pixel(picture, x, y)[1], Pixel(picture, x, y - 2)[1]) << x << "," << y;
    }
  }
  // The stripes stay in their rows within the 16-bit levels.
  for (int y = 0; y < kHeight; ++y) {
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(Pixel(picture, 10, y)[channel], RowColour(y, channel), 20) << "row " << y;
    }
  }
}

}  // namespace
}  // namespace scryva
