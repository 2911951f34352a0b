// Pages drawn through the page renderer into an sRGB page painter, probed pixel by pixel:
// fills, clips of every kind, alphas, forms, groups and the faults the renderer guards
// against.

#include "content/render/page_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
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

bool IsWhite(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }
bool IsBlack(Rgb c) { return c.r <= 2 && c.g <= 2 && c.b <= 2; }
bool IsRed(Rgb c) { return c.r >= 250 && c.g <= 5 && c.b <= 5; }
bool IsBlue(Rgb c) { return c.r <= 5 && c.g <= 5 && c.b >= 250; }

class PageRendererTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(PageRendererTest, RedRectangleCoversExactlyItsPixels) {
  PageSpec spec;
  spec.content = "1 0 0 rg 10 10 20 30 re f";
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  const Rgb red = page.User(20, 20);
  EXPECT_TRUE(IsRed(red)) << red.r << " " << red.g << " " << red.b;
  // Columns 10..29 and user rows 10..39 (picture rows 60..89) hold it, nothing else.
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 60 && y < 90;
      const Rgb c = page.At(x, y);
      ASSERT_EQ(inside ? IsRed(c) : IsWhite(c), true) << x << "," << y;
    }
  }
}

struct ClipCase {
  const char* name;
  const char* content;
  std::vector<std::pair<int, int>> black;  // user points painted
  std::vector<std::pair<int, int>> white;  // user points left white
};

TEST_F(PageRendererTest, ClipsLimitWhatFollowsInTheirRange) {
  const ClipCase cases[] = {
      {"rectangle", "q 20 20 30 30 re W n 0 g 0 0 100 100 re f Q", {{25, 25}, {49, 49}},
       {{19, 25}, {50, 25}, {25, 55}}},
      // Turned a quarter: still a device rectangle, user x 10..30 maps to device rows.
      {"quarter turn", "q 0 1 -1 0 100 0 cm 10 10 20 20 re W n 0 g -100 -100 300 300 re f Q",
       {{75, 15}, {85, 25}}, {{65, 15}, {75, 35}, {50, 50}}},
      // Turned 45 degrees: a diamond around (50, 50), painted through a mask.
      {"45 degrees",
       "q 0.70711 0.70711 -0.70711 0.70711 50 50 cm -20 -20 40 40 re W n 0 g -99 -99 198 198 "
       "re f Q",
       {{50, 50}, {50, 75}, {30, 50}}, {{25, 25}, {75, 75}, {25, 75}, {75, 25}}},
      // Clips around marked content fold as if the marks were not there.
      {"around a mark",
       "q 10 10 60 60 re W n /P <</MCID 0>> BDC 30 30 20 20 re W n EMC 0 g 0 0 100 100 re f Q",
       {{35, 35}, {49, 49}}, {{15, 15}, {60, 60}, {29, 40}}},
      // A clip outside everything: the rest of its range paints nothing, then paint resumes.
      {"invisible", "q 200 200 10 10 re W n 0 g 0 0 100 100 re f Q 0 g 0 0 10 10 re f",
       {{5, 5}}, {{50, 50}, {15, 15}}},
      // Nested non-rectangular clips multiply.
      {"two masks",
       "q 0 0 m 100 0 l 0 100 l h W n 0.70711 0.70711 -0.70711 0.70711 50 50 cm -30 -30 60 60 "
       "re W n 0 g -99 -99 198 198 re f Q",
       {{40, 40}, {30, 50}}, {{60, 60}, {10, 10}, {90, 10}}},
      // The page less a hole, even-odd, around two small fills far apart: the layer is
      // composed, and its mask run, only over what the fills wrote.
      {"page less a hole",
       "q 0 0 m 100 0 l 100 100 l 0 100 l h 40 40 m 40 60 l 60 60 l 60 40 l h W* n 0 g 30 30 "
       "40 40 re f 85 5 10 10 re f Q",
       {{35, 35}, {65, 65}, {35, 65}, {90, 10}},
       {{50, 50}, {45, 55}, {20, 20}, {80, 80}, {90, 50}}},
  };
  for (const ClipCase& c : cases) {
    PageSpec spec;
    spec.content = c.content;
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error) << c.name;
    for (const auto& [x, y] : c.black) {
      EXPECT_TRUE(IsBlack(page.User(x, y))) << c.name << " at " << x << "," << y;
    }
    for (const auto& [x, y] : c.white) {
      EXPECT_TRUE(IsWhite(page.User(x, y))) << c.name << " at " << x << "," << y;
    }
  }
}

TEST_F(PageRendererTest, FillAlphaHalfPaintsAt127AndOutOfRangeAlphaIsClamped) {
  struct Case {
    const char* alpha;
    int want;  // the grey of black painted over white
  };
  const Case cases[] = {{"0.5", 128}, {"1.5", 0}, {"-0.5", 255}, {"0", 255}, {"1", 0}};
  for (const Case& c : cases) {
    PageSpec spec;
    spec.resources = std::string("<< /ExtGState << /G0 << /ca ") + c.alpha + " >> >> >>";
    spec.content = "/G0 gs 0 g 0 0 100 100 re f";
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error) << c.alpha;
    EXPECT_NEAR(page.User(50, 50).g, c.want, 1) << c.alpha;
  }
}

TEST_F(PageRendererTest, GroupedFormAtHalfAlphaComposesItsContentAtHalfStrength) {
  const std::string form_content = "0 g 0 0 100 100 re f 0.5 g 0 0 50 50 re f";
  struct Case {
    const char* name;
    std::string form_group;
    const char* alpha;
    int plain;  // grey where the form painted black
    int half;   // grey where it painted 0.5 over its black
  };
  const Case cases[] = {
      {"isolated gray group at 0.5", "/Group << /S /Transparency /I true /CS /DeviceGray >>",
       "0.5", 128, 191},
      {"no group at 1.0", "", "1", 0, 128},
      {"no group at 0.5", "", "0.5", 128, 191},
  };
  for (const Case& c : cases) {
    PageSpec spec;
    spec.resources = std::string("<< /ExtGState << /G0 << /ca ") + c.alpha +
                     " >> >> /XObject << /Fm0 5 0 R >> >>";
    spec.streams[5] = {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] " + c.form_group +
                           " >>",
                       form_content};
    spec.content = "/G0 gs /Fm0 Do";
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error) << c.name;
    EXPECT_NEAR(page.User(75, 75).g, c.plain, 2) << c.name;
    EXPECT_NEAR(page.User(25, 25).g, c.half, 2) << c.name;
  }
}

TEST_F(PageRendererTest, FormBoxTurnedByItsMatrixClipsByAMask) {
  PageSpec spec;
  spec.resources = "<< /XObject << /Fm0 5 0 R >> >>";
  // The box 0..40 turned 45 degrees about (50, 10): a diamond standing on that point.
  spec.streams[5] = {"<< /Type /XObject /Subtype /Form /BBox [0 0 40 40] "
                     "/Matrix [0.70711 0.70711 -0.70711 0.70711 50 10] >>",
                     "0 g -100 -100 300 300 re f"};
  spec.content = "/Fm0 Do";
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(IsBlack(page.User(50, 38)));
  EXPECT_TRUE(IsBlack(page.User(50, 14)));
  // Inside the diamond's bounding box, outside the diamond.
  EXPECT_TRUE(IsWhite(page.User(25, 15)));
  EXPECT_TRUE(IsWhite(page.User(75, 62)));
}

TEST_F(PageRendererTest, IsolatedGroupBlendsWithNothingUnderIt) {
  struct Case {
    const char* group;
    bool blue;  // Multiply over nothing keeps blue; over red it gives black
  };
  const Case cases[] = {{"/Group << /S /Transparency /I true >>", true},
                        {"/Group << /S /Transparency >>", false}};
  for (const Case& c : cases) {
    PageSpec spec;
    spec.resources =
        "<< /ExtGState << /M << /BM /Multiply >> >> /XObject << /Fm0 5 0 R >> >>";
    spec.streams[5] = {std::string("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] ") +
                           c.group + " /Resources << /ExtGState << /M << /BM /Multiply >> >> >> >>",
                       "/M gs 0 0 1 rg 0 0 100 100 re f"};
    spec.content = "1 0 0 rg 0 0 100 100 re f /Fm0 Do";
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error) << c.group;
    const Rgb pixel = page.User(50, 50);
    EXPECT_EQ(c.blue ? IsBlue(pixel) : IsBlack(pixel), true)
        << c.group << ": " << pixel.r << " " << pixel.g << " " << pixel.b;
  }
}

TEST_F(PageRendererTest, FormsThatDrawThemselvesAreSkippedWhereTheyRecur) {
  PageSpec spec;
  spec.resources = "<< /XObject << /Fm0 5 0 R /Fm1 6 0 R >> >>";
  spec.streams[5] = {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                     "/Resources << /XObject << /Fm1 6 0 R >> >> >>",
                     "/Fm1 Do 0 g 0 0 10 10 re f"};
  spec.streams[6] = {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                     "/Resources << /XObject << /Fm0 5 0 R >> >> >>",
                     "/Fm0 Do 1 0 0 rg 20 20 10 10 re f"};
  spec.content = "/Fm0 Do";
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(IsBlack(page.User(5, 5)));
  EXPECT_TRUE(IsRed(page.User(25, 25)));
}

TEST_F(PageRendererTest, WhatIsNotDrawnYetIsNotified) {
  PageSpec spec;
  spec.resources =
      "<< /ExtGState << /S << /SMask << /S /Luminosity /G 5 0 R >> >> >> /Shading << /Sh 6 0 R >> >>";
  spec.objects[5] = "<< >>";
  // Coincident axis points: the shading has nothing to paint.
  spec.objects[6] = "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 0 0] "
                    "/Function << /FunctionType 2 /Domain [0 1] /N 1 >> >>";
  spec.content = "/S gs /Sh sh BT ET 0 g 0 0 10 10 re f";
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.notifier.counts[4], 1);
  EXPECT_EQ(page.notifier.counts[3], 1);
  EXPECT_TRUE(IsBlack(page.User(5, 5)));
}

TEST_F(PageRendererTest, ClipsNestedDeeperThanTheStackAllowsFailCleanly) {
  // Each clip replays the rest of its range one level deeper.
  PageSpec spec;
  std::string content;
  for (int i = 0; i < 20000; ++i) content += "0 0 100 100 re W n 0 g 0 0 1 1 re f ";
  spec.content = content;
  RenderedPage page(ctx(), spec);
  if (page.error) {
    EXPECT_TRUE(page.error->IsRuntime(kStackExhausted)) << page.error->code;
  }
}

}  // namespace
}  // namespace scryva
