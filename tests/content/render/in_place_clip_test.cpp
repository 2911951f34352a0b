// Soft-edged clips drawn straight into the painter against the same clips drawn through a
// layer of their own: every case renders twice, once as it is and once with a resource that
// may blend with the backdrop (an unused Type 3 font whose resources carry a Multiply state),
// which sends every clip of the page through a layer. Colours and alphas must agree byte for
// byte.

#include <gtest/gtest.h>

#include <string>

#include "raster/in_place_clip.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PageSpec;
using testing::RenderedPage;
using testing::RenderedPageOptions;

// Circles as four Beziers: soft edges all round.
std::string Circle(int cx, int cy, int r) {
  const double k = r * 0.5523;
  char text[400];
  std::snprintf(text, sizeof text,
                "%d %d m %g %g %g %g %d %d c %g %g %g %g %d %d c %g %g %g %g %d %d c "
                "%g %g %g %g %d %d c h ",
                cx + r, cy, cx + r + 0.0, cy + k, cx + k, cy + r + 0.0, cx, cy + r,
                cx - k, cy + r + 0.0, cx - r + 0.0, cy + k, cx - r, cy,
                cx - r + 0.0, cy - k, cx - k, cy - r + 0.0, cx, cy - r,
                cx + k, cy - r + 0.0, cx + r + 0.0, cy - k, cx + r, cy);
  return text;
}

// Content under the clips: an opaque band, half-transparent discs crossing the clip edges,
// a stroke and a small image, so that the kept pixels see partial masks over partial alphas.
const std::string kInside =
    "0.2 0.6 0.9 rg 0 30 100 30 re f /Half gs 0.9 0.1 0.1 rg " + Circle(30, 40, 28) +
    "f 0.1 0.8 0.1 rg " + Circle(70, 60, 26) +
    "f /Whole gs 0 0 0.5 RG 3 w 5 95 m 95 5 l S q 30 0 0 20 35 35 cm "
    "BI /W 2 /H 2 /BPC 8 /CS /G ID \x20\xa0\x60\xf0 EI Q ";

// Under everything: a soft-edged shape, so that the painter's alpha is partial along the
// edges the clips cross.
const std::string kBackdrop = "0.5 g 3 3 m 97 11 l 52 97 l h f ";

struct InPlaceCase {
  const char* name;
  std::string content;
  std::string resources;  // entries besides the states and fonts every case has
  std::map<int, std::pair<std::string, std::string>> streams;
  bool fonts = false;
};

PageSpec Spec(const InPlaceCase& c, bool layered) {
  PageSpec spec;
  spec.content = c.content;
  spec.resources = "<< /ExtGState << /Half << /ca 0.5 /CA 0.5 >> /Whole << /ca 1 /CA 1 >> >> " +
                   c.resources + " /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont "
                   "/Helvetica >>" + (layered ? " /L 90 0 R" : "") + " >> >>";
  spec.objects[90] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] "
      "/CharProcs << >> /Encoding << >> /FirstChar 0 /LastChar 0 /Widths [0] "
      "/Resources << /ExtGState << /M << /BM /Multiply >> >> >> >>";
  spec.streams = c.streams;
  return spec;
}

class InPlaceClipTest : public ::testing::Test {
 protected:
  // The pages are small: every soft-edged clip on them is drawn in place.
  void SetUp() override { saved_minimum_ = SetInPlaceClipMinimumPixels(0); }
  void TearDown() override { SetInPlaceClipMinimumPixels(saved_minimum_); }

  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
  int64_t saved_minimum_ = 0;
};

TEST_F(InPlaceClipTest, ClipsDrawTheBytesTheirLayersWouldCompose) {
  const std::string form_group =
      "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >> >>";
  const std::string isolated_group =
      "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] "
      "/Group << /S /Transparency /I true >> >>";
  const InPlaceCase cases[] = {
      {"circle", kBackdrop + "q " + Circle(50, 50, 40) + "W n " + kInside + "Q", "", {}},
      {"even-odd ring",
       kBackdrop + "q " + Circle(50, 50, 45) + Circle(50, 50, 20) + "W* n " + kInside + "Q", "",
       {}},
      {"nested", kBackdrop + "q " + Circle(50, 50, 42) + "W n 10 5 m 95 50 l 10 95 l h W n " +
                     kInside + "Q",
       "", {}},
      {"soft then rectangle",
       kBackdrop + "q " + Circle(50, 50, 42) + "W n 20 20 60 45 re W n " + kInside + "Q", "", {}},
      {"rectangle then soft",
       kBackdrop + "q 20 20 60 45 re W n " + Circle(50, 50, 42) + "W n " + kInside + "Q", "", {}},
      {"clip within a clip's range twice",
       kBackdrop + "q " + Circle(35, 50, 30) + "W n " + kInside + "Q q " + Circle(65, 50, 30) +
           "W n " + kInside + "Q /Half gs 0 0 1 rg 0 0 100 100 re f",
       "", {}},
      {"empty", kBackdrop + "q 200 200 m 220 200 l 210 230 l h W n " + kInside + "Q", "", {}},
      {"no area", kBackdrop + "q 10 10 m 90 90 l h W n " + kInside + "Q", "", {}},
      {"larger than the page", kBackdrop + "q " + Circle(50, 50, 400) + "W n " + kInside + "Q",
       "", {}},
      {"past an edge", kBackdrop + "q " + Circle(95, 10, 40) + "W n " + kInside + "Q", "", {}},
      {"in a group", kBackdrop + "/Half gs /G0 Do",
       "/XObject << /G0 10 0 R >>",
       {{10, {form_group, "q " + Circle(50, 50, 40) + "W n " + kInside + "Q"}}}},
      {"in an isolated group", kBackdrop + "/G0 Do", "/XObject << /G0 10 0 R >>",
       {{10, {isolated_group, "q " + Circle(50, 50, 40) + "W n " + kInside + "Q"}}}},
      {"group under a clip", kBackdrop + "q " + Circle(50, 50, 40) + "W n /G0 Do Q",
       "/XObject << /G0 10 0 R >>", {{10, {form_group, kInside}}}},
      {"pattern under a clip",
       kBackdrop + "q " + Circle(50, 50, 40) + "W n /Pattern cs /P0 scn 0 0 100 100 re f Q",
       "/Pattern << /P0 11 0 R >>",
       {{11, {"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
              "/YStep 10 >>",
              "1 0 0 rg " + Circle(5, 5, 4) + "W n 0 0 10 10 re f"}}}},
      {"text clip",
       kBackdrop + "BT /F1 60 Tf 7 Tr 5 30 Td (Ow) Tj ET " + kInside, "", {}, true},
  };
  for (const InPlaceCase& c : cases) {
    RenderedPageOptions options;
    options.font_cache = c.fonts;
    options.small_text_threshold = 0;
    RenderedPage direct(ctx(), Spec(c, false), options);
    RenderedPage layered(ctx(), Spec(c, true), options);
    ASSERT_FALSE(direct.error) << c.name;
    ASSERT_FALSE(layered.error) << c.name;
    EXPECT_FALSE(direct.AllWhite()) << c.name;
    size_t colour_differences = 0;
    size_t alpha_differences = 0;
    for (size_t i = 0; i < direct.pixels.size(); ++i) {
      colour_differences += direct.pixels[i] == layered.pixels[i] ? 0 : 1;
      alpha_differences += direct.alphas[i] == layered.alphas[i] ? 0 : 1;
    }
    EXPECT_EQ(colour_differences, 0u) << c.name;
    EXPECT_EQ(alpha_differences, 0u) << c.name;
  }
}

}  // namespace
}  // namespace scryva
