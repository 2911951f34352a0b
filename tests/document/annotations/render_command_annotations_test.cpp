// scryva-tool render draws a page's annotations over its content unless --no-annotations says
// otherwise; malformed annotations leave the content and a warning.

#include <gtest/gtest.h>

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

struct Rendered {
  int exit_code = -1;
  std::string errors;
  testing::RgbImage picture;

  // The colour at user point (x, y) of the 100 x 100 page at 72 dpi, as "r,g,b".
  std::string At(int x, int y) const {
    const size_t i = (static_cast<size_t>(99 - y) * 100 + static_cast<size_t>(x)) * 3;
    if (i + 2 >= picture.pixels.size()) return "none";
    return std::to_string(picture.pixels[i]) + "," + std::to_string(picture.pixels[i + 1]) + "," +
           std::to_string(picture.pixels[i + 2]);
  }
};

class RenderCommandAnnotationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
  }

  // A 100 x 100 page whose content paints a blue square at [60 60 90 90], with `annots` as
  // its Annots entry and object 5 as a green appearance.
  Rendered Render(const std::string& annots, const std::string& options = "") {
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
                        "/Annots " + annots + " >>");
    writer.AddStream(4, "<< >>", "0 0 1 rg 60 60 30 30 re f");
    writer.AddStream(5, "<< /Subtype /Form /BBox [0 0 10 10] >>", "0 1 0 rg 0 0 10 10 re f");
    writer.SetTrailer("/Root 1 0 R");
    const std::string file = scratch_.File("annots.pdf");
    const std::string png = scratch_.File("page.png");
    const std::string err = scratch_.File("stderr");
    writer.WriteTo(file);
    Rendered r;
    r.exit_code = testing::RunCommand(ShellQuote(SCRYVA_TOOL_PATH) + " render " + ShellQuote(file) +
                                      " --dpi 72 -o " + ShellQuote(png) + options + " 2>" +
                                      ShellQuote(err))
                      .exit_code;
    r.errors = testing::ReadFileBytes(err);
    if (auto picture = testing::ReadRgbPng(png)) r.picture = *picture;
    return r;
  }

  testing::ScratchDirectory scratch_;
};

constexpr const char* kAnnots =
    "[ << /Subtype /Link /Rect [10 10 50 30] /C [1 0 0] >> "
    "<< /Subtype /Widget /Rect [10 60 30 80] /AP << /N 5 0 R >> >> ]";

TEST_F(RenderCommandAnnotationsTest, DrawsAnnotationsOverTheContent) {
  const Rendered r = Render(kAnnots);
  ASSERT_EQ(r.exit_code, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.At(10, 20), "255,0,0");
  EXPECT_EQ(r.At(20, 70), "0,255,0");
  EXPECT_EQ(r.At(75, 75), "0,0,255");
  const Rendered bare = Render(kAnnots, " --no-annotations");
  ASSERT_EQ(bare.exit_code, 0);
  EXPECT_EQ(bare.At(10, 20), "255,255,255");
  EXPECT_EQ(bare.At(20, 70), "255,255,255");
  EXPECT_EQ(bare.At(75, 75), "0,0,255");
}

TEST_F(RenderCommandAnnotationsTest, MalformedAnnotationsKeepTheContentWithAWarning) {
  const Rendered skipped = Render("[ 7 << /Subtype /Link /Rect [10 10 50 30] >> ]");
  ASSERT_EQ(skipped.exit_code, 0);
  EXPECT_EQ(skipped.errors, "warning: annotations not drawn (malformed): 1\n");
  EXPECT_EQ(skipped.At(10, 20), "0,0,0");
  const Rendered ended = Render("<< /Subtype /Link /Rect [10 10 50 30] >>");
  ASSERT_EQ(ended.exit_code, 0);
  EXPECT_EQ(ended.errors,
            "warning: velantria_runtime 2: annotations stopped; the content is drawn\n");
  EXPECT_EQ(ended.At(75, 75), "0,0,255");
  EXPECT_EQ(ended.At(10, 20), "255,255,255");
}

}  // namespace
}  // namespace scryva
