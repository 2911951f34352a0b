// Shadings painted through the page renderer (the sh operator and shading patterns) into a
// 100 x 100 sRGB page at 72 dpi, probed pixel by pixel against the geometry and colours the
// dictionaries describe.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "content/render/page_renderer.h"
#include "content/render/render_page_content.h"
#include "raster/group_painter.h"
#include "raster/plane_records.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PageSpec;

constexpr int32_t kSize = testing::kRenderedPageSize;
using testing::RenderedPage;
using testing::Rgb;

bool Near(Rgb c, Rgb want, int tolerance) {
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
         std::abs(c.b - want.b) <= tolerance;
}

const Rgb kWhite{255, 255, 255};
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kGreen{0, 255, 0};

// Red at t = 0 to blue at t = 1 on DeviceRGB.
const char* kRedToBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

// A page whose sh paints shading object 5.
PageSpec ShPage(const std::string& shading, const std::string& before = "") {
  PageSpec spec;
  spec.resources = "<< /Shading << /Sh 5 0 R >> >>";
  spec.objects[5] = shading;
  spec.content = before + "/Sh sh";
  return spec;
}

// A page that fills `rect` with shading pattern 6 whose shading is object 5.
PageSpec PatternPage(const std::string& shading, const std::string& pattern_entries = "",
                     const std::string& before = "", const std::string& rect = "0 0 100 100") {
  PageSpec spec;
  spec.resources = "<< /Pattern << /P0 6 0 R >> >>";
  spec.objects[5] = shading;
  spec.objects[6] = "<< /PatternType 2 /Shading 5 0 R " + pattern_entries + " >>";
  spec.content = before + "/Pattern cs /P0 scn " + rect + " re f";
  return spec;
}

class ShadingRenderTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(ShadingRenderTest, AxialFollowsTheAxisWithinOneOfTheExactColour) {
  // Along x from 0 to 100: pixel x has t = (x + 0.5) / 100. The reference fills each column
  // with the exact colour of its t, so both go through the same colour conversion.
  RenderedPage page(ctx(), ShPage(std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB "
                                              "/Coords [0 0 100 0] /Function ") +
                                  kRedToBlue + " >>"));
  PageSpec reference;
  for (int x = 0; x < kSize; ++x) {
    const double t = (x + 0.5) / 100.0;
    char fill[96];
    std::snprintf(fill, sizeof fill, "%.5f 0 %.5f rg %d 0 1 100 re f ", 1 - t, t, x);
    reference.content += fill;
  }
  RenderedPage exact(ctx(), reference);
  ASSERT_FALSE(page.error);
  ASSERT_FALSE(exact.error);
  EXPECT_EQ(page.notifier.counts[3], 0);
  for (int x = 0; x < kSize; ++x) {
    for (int y : {0, 50, 99}) {
      const Rgb got = page.User(x, y);
      const Rgb want = exact.User(x, y);
      ASSERT_TRUE(Near(got, want, 1)) << x << "," << y << ": " << got.r << " " << got.b
                                      << " want " << want.r << " " << want.b;
    }
  }
}

TEST_F(ShadingRenderTest, AxialEndPointIsInsideAndGivesTheEndColour) {
  // The axis ends at the centre of pixel 10: that pixel shows t1, the next one nothing.
  RenderedPage page(ctx(), ShPage(std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB "
                                              "/Coords [0.5 0 10.5 0] /Function ") +
                                  kRedToBlue + " >>"));
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(10, 50), kBlue);
  EXPECT_EQ(page.User(0, 50), kRed);
  EXPECT_EQ(page.User(11, 50), kWhite);
}

TEST_F(ShadingRenderTest, ExtendAndBackgroundDecideWhatLiesBeyondTheAxis) {
  const std::string axial = std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB "
                                        "/Coords [30 0 70 0] /Background [0 1 0] /Function ") +
                            kRedToBlue;
  struct Case {
    const char* name;
    PageSpec spec;
    Rgb before;
    Rgb after;
  };
  const Case cases[] = {
      // sh ignores Background: nothing beyond the axis.
      {"sh without Extend", ShPage(axial + " >>"), kWhite, kWhite},
      {"sh with Extend", ShPage(axial + " /Extend [true true] >>"), kRed, kBlue},
      {"sh extended at the start", ShPage(axial + " /Extend [true false] >>"), kRed, kWhite},
      // A pattern shows its Background where the shading does not reach.
      {"pattern without Extend", PatternPage(axial + " >>"), kGreen, kGreen},
      {"pattern with Extend", PatternPage(axial + " /Extend [false true] >>"), kGreen, kBlue},
  };
  for (const Case& c : cases) {
    RenderedPage page(ctx(), c.spec);
    ASSERT_FALSE(page.error) << c.name;
    EXPECT_EQ(page.User(10, 50), c.before) << c.name;
    EXPECT_EQ(page.User(90, 50), c.after) << c.name;
    EXPECT_FALSE(RenderedPage::IsWhite(page.User(50, 50))) << c.name;
  }
}

TEST_F(ShadingRenderTest, DegenerateShadingsPaintNothingWithoutError) {
  const std::string fn = std::string(" /Function ") + kRedToBlue;
  struct Case {
    const char* name;
    PageSpec spec;
  };
  const Case cases[] = {
      {"coincident Coords",
       ShPage("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [40 40 40 40]" + fn + " >>")},
      {"reversed BBox", ShPage("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
                               "/Extend [true true] /BBox [100 100 0 0]" + fn + " >>")},
      {"singular matrix",
       ShPage("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0]" + fn + " >>",
              "1 0 0 0 0 0 cm ")},
      {"singular pattern matrix",
       PatternPage("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0]" + fn + " >>",
                   "/Matrix [0 0 0 0 0 0]")},
  };
  for (const Case& c : cases) {
    RenderedPage page(ctx(), c.spec);
    EXPECT_FALSE(page.error) << c.name;
    EXPECT_TRUE(page.AllWhite()) << c.name;
  }
}

TEST_F(ShadingRenderTest, BBoxClipsInShadingSpace) {
  RenderedPage page(ctx(), ShPage("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
                                  "/BBox [20 10 60 90] /Function " +
                                  std::string(kRedToBlue) + " >>"));
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(19, 50), kWhite);
  EXPECT_FALSE(RenderedPage::IsWhite(page.User(20, 50)));
  EXPECT_FALSE(RenderedPage::IsWhite(page.User(59, 50)));
  EXPECT_EQ(page.User(60, 50), kWhite);
  EXPECT_EQ(page.User(40, 5), kWhite);
  EXPECT_EQ(page.User(40, 95), kWhite);
}

TEST_F(ShadingRenderTest, FunctionDomainIsInclusive) {
  // The function paints black over [0, 10.5] x [0, 10.5]: pixel 10's centre lies on the edge.
  PageSpec spec = ShPage("<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 10.5 0 10.5] "
                         "/Function 7 0 R >>");
  spec.streams[7] = {"<< /FunctionType 4 /Domain [0 100 0 100] /Range [0 1] >>",
                     "{ pop pop 0 }"};
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(10, 10), (Rgb{0, 0, 0}));
  EXPECT_EQ(page.User(0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(page.User(11, 5), kWhite);
  EXPECT_EQ(page.User(5, 11), kWhite);
}

TEST_F(ShadingRenderTest, FunctionShadingMatrixMapsTheDomain) {
  // x / 100 as gray through a Matrix that scales the unit Domain onto the page.
  PageSpec spec = ShPage("<< /ShadingType 1 /ColorSpace /DeviceGray /Matrix [100 0 0 100 0 0] "
                         "/Function 7 0 R >>");
  spec.streams[7] = {"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1] >>", "{ pop }"};
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  for (int x : {0, 25, 50, 99}) {
    const int want = static_cast<int>(std::lround(255 * (x + 0.5) / 100));
    EXPECT_NEAR(page.User(x, 40).r, want, 2) << x;
  }
}

TEST_F(ShadingRenderTest, RadialNestedCirclesExtendOutsideTheLargerCircle) {
  // Circle 0 (red) is the larger; with e0 the area outside it shows red; inside the smaller
  // circle, without e1, nothing.
  RenderedPage page(ctx(), ShPage(std::string("<< /ShadingType 3 /ColorSpace /DeviceRGB "
                                              "/Coords [50 50 40 50 50 10] /Extend [true false] "
                                              "/Function ") +
                                  kRedToBlue + " >>"));
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(2, 2), kRed);
  EXPECT_EQ(page.User(95, 50), kRed);
  EXPECT_EQ(page.User(50, 50), kWhite);
  // Halfway between the circles: radius 25.
  EXPECT_TRUE(Near(page.User(74, 50), {127, 0, 128}, 8));
  // Near the small circle: almost blue.
  EXPECT_TRUE(Near(page.User(61, 50), kBlue, 20));
}

TEST_F(ShadingRenderTest, RadialDisjointCirclesPaintOnlyBetweenTheTangents) {
  RenderedPage page(ctx(), ShPage(std::string("<< /ShadingType 3 /ColorSpace /DeviceRGB "
                                              "/Coords [20 50 5 80 50 10] /Extend [true true] "
                                              "/Function ") +
                                  kRedToBlue + " >>"));
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(50, 95), kWhite);
  EXPECT_EQ(page.User(50, 5), kWhite);
  EXPECT_FALSE(RenderedPage::IsWhite(page.User(50, 50)));
  // Behind circle 0 the extended circles shrink to the cone's apex.
  EXPECT_EQ(page.User(2, 50), kRed);
  // Beyond circle 1 the extended circles go on growing.
  EXPECT_EQ(page.User(97, 50), kBlue);
}

TEST_F(ShadingRenderTest, ThreeFunctionsEqualOneWithThreeOutputs) {
  const std::string one = std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB "
                                      "/Coords [0 0 100 100] /Function ") +
                          kRedToBlue + " >>";
  const std::string three =
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 100] /Function ["
      "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>] >>";
  RenderedPage a(ctx(), ShPage(one));
  RenderedPage b(ctx(), ShPage(three));
  ASSERT_FALSE(a.error);
  ASSERT_FALSE(b.error);
  EXPECT_TRUE(a.pixels == b.pixels);
  EXPECT_FALSE(a.AllWhite());
}

TEST_F(ShadingRenderTest, ShadingPatternLivesInTheDefaultSpaceAndFillsOnlyThePath) {
  // The cm does not move the pattern: it stays on the page's space.
  RenderedPage page(ctx(), PatternPage(std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB "
                                                   "/Coords [0 0 100 0] /Function ") +
                                           kRedToBlue + " >>",
                                       "", "2 0 0 2 0 0 cm ", "10 10 20 20"));
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(10, 50), kWhite);
  EXPECT_EQ(page.User(19, 10), kWhite);
  // Columns 20 to 59 of the page's axis: red falls as x grows, however the cm scaled the path.
  EXPECT_GT(page.User(25, 50).r, page.User(50, 50).r);
  EXPECT_GT(page.User(50, 50).b, page.User(25, 50).b);
  EXPECT_FALSE(RenderedPage::IsWhite(page.User(59, 59)));
  EXPECT_EQ(page.User(61, 50), kWhite);
}

TEST_F(ShadingRenderTest, PatternMatrixMovesTheShading) {
  RenderedPage page(ctx(), PatternPage(std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB "
                                                   "/Coords [0 0 50 0] /Extend [true true] "
                                                   "/Function ") +
                                           kRedToBlue + " >>",
                                       "/Matrix [1 0 0 1 50 0]"));
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.User(40, 50), kRed);
  EXPECT_FALSE(RenderedPage::IsWhite(page.User(75, 50)));
  EXPECT_GT(page.User(99, 50).b, 240);
}

TEST_F(ShadingRenderTest, PatternThatCannotBeBuiltPaintsNothingAndNotifies) {
  const std::string fn = std::string(" /Function ") + kRedToBlue;
  struct Case {
    const char* name;
    PageSpec spec;
  };
  PageSpec missing;
  missing.content = "/Pattern cs /P9 scn 0 0 100 100 re f";
  const Case cases[] = {
      {"coincident Coords",
       PatternPage("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [1 1 1 1]" + fn + " >>")},
      {"missing pattern", missing},
  };
  for (const Case& c : cases) {
    RenderedPage page(ctx(), c.spec);
    EXPECT_FALSE(page.error) << c.name;
    EXPECT_TRUE(page.AllWhite()) << c.name;
    EXPECT_EQ(page.notifier.counts[3], 1) << c.name;
  }
}

TEST_F(ShadingRenderTest, MalformedShadingsRaiseCodeTwo) {
  const std::string fn = std::string(" /Function ") + kRedToBlue;
  const std::string cases[] = {
      "<< /ShadingType 0 /ColorSpace /DeviceRGB /Coords [0 0 1 0]" + fn + " >>",
      "<< /ShadingType 8 /ColorSpace /DeviceRGB /Coords [0 0 1 0]" + fn + " >>",
      "<< /ShadingType /Axial /ColorSpace /DeviceRGB /Coords [0 0 1 0]" + fn + " >>",
      "<< /ColorSpace /DeviceRGB /Coords [0 0 1 0]" + fn + " >>",
      "<< /ShadingType 2 /Coords [0 0 1 0]" + fn + " >>",
      "<< /ShadingType 2 /ColorSpace /Pattern /Coords [0 0 1 0]" + fn + " >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1]" + fn + " >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords 5" + fn + " >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Extend [1 0]" + fn + " >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Domain 1" + fn + " >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /BBox [0 0 1]" + fn + " >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /AntiAlias 1" + fn + " >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function 5 >>",
      // Axial and radial shadings take their colours only from their functions.
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] >>",
      "<< /ShadingType 3 /ColorSpace /DeviceCMYK /Coords [0 0 1 0 0 2] >>",
      "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 1 1 1]" + fn + " >>",
      "<< /ShadingType 1 /ColorSpace /DeviceRGB /Matrix [1 0 0 1]" + fn + " >>",
      // The function set must give exactly the components of the colour space: one output
      // for RGB would leave two components unset, four would write past them.
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >> >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function ["
      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>] >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function ["
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>] >>",
  };
  for (const std::string& shading : cases) {
    RenderedPage page(ctx(), ShPage(shading));
    ASSERT_TRUE(page.error) << shading;
    EXPECT_TRUE(page.error->IsRuntime(kMalformed)) << shading << " " << page.error->code;
  }
  // A pattern's Background of the wrong size, and a PatternType that is none.
  RenderedPage background(ctx(), PatternPage("<< /ShadingType 2 /ColorSpace /DeviceRGB "
                                             "/Coords [0 0 1 0] /Background [1 0]" + fn + " >>"));
  ASSERT_TRUE(background.error);
  EXPECT_TRUE(background.error->IsRuntime(kMalformed));
  PageSpec type_spec =
      PatternPage("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0]" + fn + " >>");
  type_spec.objects[6] = "<< /PatternType 3 /Shading 5 0 R >>";
  RenderedPage type(ctx(), type_spec);
  ASSERT_TRUE(type.error);
  EXPECT_TRUE(type.error->IsRuntime(kMalformed));
}

TEST_F(ShadingRenderTest, FunctionFailingOnItsValuesEndsOnlyThatPaint) {
  // floor keeps reals and mod takes integers: every pixel's evaluation is a wrong type. The
  // shading is reported; what follows it on the page is still drawn.
  const std::string failing =
      "<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1 0 1] /Function 7 0 R >>";
  const std::string calculator = "{ 4 mul floor exch 4 mul floor add 2 mod }";
  const std::string after = " 1 0 0 rg 0 0 10 10 re f";
  PageSpec sh = ShPage(failing);
  sh.content += after;
  PageSpec pattern = PatternPage(failing);
  pattern.content += after;
  for (PageSpec spec : {sh, pattern}) {
    spec.streams[7] = {"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1] >>", calculator};
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error) << page.error->code;
    EXPECT_EQ(page.notifier.counts[3], 1);
    EXPECT_EQ(page.User(5, 5), kRed);
  }
}

}  // namespace
}  // namespace scryva
