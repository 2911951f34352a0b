// What a run restricted to ranges (the reflow view's) paints differently from a page render:
// invisible text is filled, text fills and strokes are darkened, small text moved apart by
// the layout gets a bar per piece; and a Pattern colour whose pattern is missing paints the
// colour given beside its name, in either run.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/consumer/content_position.h"
#include "content/render/paint_color.h"
#include "content/render/render_notifier.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PageSpec;
using testing::RenderedPage;
using testing::Rgb;

ContentRange WholeRange(const std::vector<SegmentMove>* moves = nullptr) {
  ContentRange r;
  r.high.operator_count = UINT32_MAX;
  r.matrix = kIdentityMatrix;
  if (moves != nullptr) {
    r.moves = moves->data();
    r.move_count = static_cast<uint32_t>(moves->size());
  }
  return r;
}

PageSpec Helvetica(const std::string& content) {
  PageSpec spec;
  spec.resources =
      "<< /Font << /F1 5 0 R >> /ColorSpace << /PRGB [/Pattern /DeviceRGB] >> "
      "/Properties << /Off 6 0 R >> >>";
  spec.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  spec.objects[6] = "<< /Type /OCG /Name (hidden) >>";
  spec.catalog_entries = "/OCProperties << /OCGs [6 0 R] /D << /OFF [6 0 R] >> >>";
  spec.content = content;
  return spec;
}

class RangedPaintTest : public ::testing::Test {
 protected:
  // The page drawn whole, or through one range over all of it.
  RenderedPage Draw(const PageSpec& spec, bool ranged, int32_t small_text = 0,
                    const std::vector<SegmentMove>* moves = nullptr) {
    ranges_ = {WholeRange(moves)};
    return RenderedPage(engine_.Context(), spec,
                        {.font_cache = true,
                         .small_text_threshold = small_text,
                         .ranges = ranged ? &ranges_ : nullptr,
                         .unicode_maps = true});
  }

  testing::TestEngine engine_;
  std::vector<ContentRange> ranges_;
};

bool Near(Rgb c, Rgb want) {
  return std::abs(c.r - want.r) <= 1 && std::abs(c.g - want.g) <= 1 && std::abs(c.b - want.b) <= 1;
}

// Helvetica's I at 40 points from x = 5: its stem covers x 8..12 from y 5 up to 33.
constexpr int32_t kStemX = 10;
constexpr int32_t kStemY = 20;

TEST_F(RangedPaintTest, InvisibleTextIsFilledInARangedRunOnly) {
  struct Case {
    const char* name;
    const char* content;
    bool ranged;
    bool ink;
  };
  const Case cases[] = {
      {"page render: invisible", "BT 3 Tr /F1 40 Tf 5 5 Td (I) Tj ET", false, false},
      {"ranged run: filled", "BT 3 Tr /F1 40 Tf 5 5 Td (I) Tj ET", true, true},
      {"over an image, as a scan's text lies",
       "q 100 0 0 100 0 0 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \xff EI Q "
       "BT 3 Tr /F1 40 Tf 5 5 Td (I) Tj ET",
       true, true},
      {"hidden optional content stays hidden", "/OC /Off BDC BT /F1 40 Tf 5 5 Td (I) Tj ET EMC",
       true, false},
      {"clipping invisible text (mode 7) paints nothing",
       "BT 7 Tr /F1 40 Tf 5 5 Td (I) Tj ET", true, false},
  };
  for (const Case& c : cases) {
    const RenderedPage page = Draw(Helvetica(c.content), c.ranged);
    ASSERT_FALSE(page.error) << c.name;
    EXPECT_EQ(page.User(kStemX, kStemY).g < 128, c.ink) << c.name;
  }
}

// Text fills and strokes are darkened on this additive target: every component of the
// colour as converted halved. Paths are not.
TEST_F(RangedPaintTest, TextIsEmphasisedAndPathsAreNot) {
  enum Shows { kWhite, kColour, kHalved };
  struct Case {
    const char* name;
    std::string content;
    int32_t x, y;
    Shows page, ranged;
  };
  const Case cases[] = {
      {"text fill", "1 0.6 0.2 rg BT /F1 40 Tf 5 5 Td (I) Tj ET", kStemX, kStemY, kColour,
       kHalved},
      {"text stroke", "1 0.6 0.2 RG 6 w BT 1 Tr /F1 40 Tf 5 5 Td (I) Tj ET", kStemX, kStemY,
       kColour, kHalved},
      {"invisible text, filled", "1 0.6 0.2 rg BT 3 Tr /F1 40 Tf 5 5 Td (I) Tj ET", kStemX,
       kStemY, kWhite, kHalved},
      {"path fill", "1 0.6 0.2 rg 50 50 20 20 re f", 60, 60, kColour, kColour},
      {"path stroke", "1 0.6 0.2 RG 10 w 50 60 m 90 60 l S", 70, 60, kColour, kColour},
      {"text in a missing pattern's colour",
       "/PRGB cs 1 0.6 0.2 /Gone scn BT /F1 40 Tf 5 5 Td (I) Tj ET", kStemX, kStemY, kColour,
       kHalved},
  };
  // The colour as the page's output space receives it.
  const Rgb colour = Draw(Helvetica("1 0.6 0.2 rg 0 0 100 100 re f"), false).User(50, 50);
  const auto expected = [&](Shows shows) {
    if (shows == kWhite) return Rgb{255, 255, 255};
    if (shows == kColour) return colour;
    return Rgb{colour.r / 2, colour.g / 2, colour.b / 2};
  };
  for (const Case& c : cases) {
    const RenderedPage page = Draw(Helvetica(c.content), false);
    const RenderedPage ranged = Draw(Helvetica(c.content), true);
    ASSERT_FALSE(page.error) << c.name;
    ASSERT_FALSE(ranged.error) << c.name;
    const Rgb p = page.User(c.x, c.y);
    const Rgb r = ranged.User(c.x, c.y);
    EXPECT_TRUE(Near(p, expected(c.page))) << c.name << ": " << p.r << " " << p.g << " " << p.b;
    EXPECT_TRUE(Near(r, expected(c.ranged))) << c.name << ": " << r.r << " " << r.g << " " << r.b;
  }
}

// On a subtractive target (CMYK) emphasis adds 0.2 of ink, never past full ink; on an additive
// one it halves the light.
TEST(EmphasiseValueTest, SubtractiveAddsInkAndAdditiveHalvesLight) {
  struct Case {
    Fixed value;
    bool subtractive;
    Fixed want;
  };
  const Case cases[] = {
      {0, true, 13107},          {kFixedOne / 2, true, kFixedOne / 2 + 13107},
      {58982, true, kFixedOne},  {kFixedOne, true, kFixedOne},
      {kFixedOne, false, kFixedOne / 2}, {0, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EmphasiseValue(c.value, c.subtractive), c.want) << c.value << " " << c.subtractive;
  }
}

// Two pieces of small text that the layout moved 40 points apart: a bar under each, none
// across the gap.
TEST_F(RangedPaintTest, SmallTextMovedApartGetsABarPerPiece) {
  constexpr Fixed k = kFixedOne;
  const std::vector<SegmentMove> moves{{kIdentityMatrix, 0, 0, 2},
                                       {kIdentityMatrix, 40 * k, 0, 2}};
  // Four I's at 10 points, drawn as bars below 20 pixels: the first two from x = 10, the
  // last two from 25.6 to 31.1, moved to 65.6..71.1.
  const PageSpec spec = Helvetica("BT /F1 10 Tf 10 50 Td [(II) -1000 (II)] TJ ET");
  const RenderedPage page = Draw(spec, true, 20, &moves);
  ASSERT_FALSE(page.error);
  EXPECT_FALSE(RenderedPage::IsWhite(page.User(12, 51)));
  EXPECT_FALSE(RenderedPage::IsWhite(page.User(68, 51)));
  EXPECT_TRUE(RenderedPage::IsWhite(page.User(40, 51)));
  EXPECT_TRUE(RenderedPage::IsWhite(page.User(55, 51)));
  // Unmoved, one bar runs along the whole run, and no further.
  const RenderedPage whole = Draw(spec, false, 20);
  ASSERT_FALSE(whole.error);
  EXPECT_FALSE(RenderedPage::IsWhite(whole.User(20, 51)));
  EXPECT_TRUE(RenderedPage::IsWhite(whole.User(40, 51)));
}

// One TJ whose strings a layout put in two ranges that move by different matrices (a line
// split between two blocks of a reflowed page): each string is drawn where its own range
// puts it, though the run is drawn through the first one's matrix.
TEST_F(RangedPaintTest, AnOperatorSplitBetweenRangesDrawsEachPartThroughItsRange) {
  constexpr Fixed k = kFixedOne;
  // Two I's at 40 points: the first from x = 5, the second 40 points after the first's end
  // (its stem about x = 61); the TJ is the fourth operator.
  const PageSpec spec = Helvetica("BT /F1 40 Tf 5 5 Td [(I) -1000 (I)] TJ ET");
  ContentRange first;
  first.high.operator_count = 4;
  first.high.second_counter = UINT32_MAX;
  first.matrix = kIdentityMatrix;
  ContentRange second;
  second.low.operator_count = 4;
  second.low.first_counter = 1;
  second.high.operator_count = UINT32_MAX;
  second.matrix = FixedMatrix{k, 0, 0, k, 0, 50 * k};
  const std::vector<SegmentMove> first_moves{{first.matrix, 0, 0, 1}};
  const std::vector<SegmentMove> second_moves{{second.matrix, 0, 0, 1}};
  first.moves = first_moves.data();
  first.move_count = 1;
  second.moves = second_moves.data();
  second.move_count = 1;
  ranges_ = {first, second};
  const RenderedPage page(engine_.Context(), spec,
                          {.font_cache = true, .small_text_threshold = 0, .ranges = &ranges_,
                           .unicode_maps = true});
  ASSERT_FALSE(page.error);
  EXPECT_FALSE(RenderedPage::IsWhite(page.User(kStemX, kStemY)));
  EXPECT_FALSE(RenderedPage::IsWhite(page.User(61, kStemY + 50)));
  EXPECT_TRUE(RenderedPage::IsWhite(page.User(61, kStemY)));
}

// A Pattern colour naming a pattern the resources lack: the colour given beside the name
// paints, with a notice; without an underlying space nothing paints.
TEST_F(RangedPaintTest, MissingPatternPaintsTheUnderlyingColour) {
  struct Case {
    const char* name;
    std::string resources;
    const char* content;
    bool red;
  };
  const Case cases[] = {
      {"no Pattern resources", "<< /ColorSpace << /PRGB [/Pattern /DeviceRGB] >> >>",
       "/PRGB cs 1 0 0 /P9 scn 0 0 50 50 re f", true},
      {"a Pattern dictionary without the name",
       "<< /ColorSpace << /PRGB [/Pattern /DeviceRGB] >> /Pattern << /P1 null >> >>",
       "/PRGB cs 1 0 0 /P9 scn 0 0 50 50 re f", true},
      {"stroked", "<< /ColorSpace << /PRGB [/Pattern /DeviceRGB] >> >>",
       "/PRGB CS 1 0 0 /P9 SCN 20 w 0 25 m 50 25 l S", true},
      {"no underlying space", "<< >>", "/Pattern cs /P9 scn 0 0 50 50 re f", false},
  };
  for (const Case& c : cases) {
    PageSpec spec;
    spec.resources = c.resources;
    spec.content = c.content;
    const RenderedPage page(engine_.Context(), spec);
    ASSERT_FALSE(page.error) << c.name;
    const Rgb p = page.User(25, 25);
    EXPECT_EQ(p.r >= 250 && p.g <= 5 && p.b <= 5, c.red) << c.name;
    EXPECT_EQ(page.AllWhite(), !c.red) << c.name;
    ASSERT_EQ(page.notifier.notices.size(), 1u) << c.name;
    EXPECT_EQ(page.notifier.notices[0].b, kNoticePatternMissing.b) << c.name;
    EXPECT_EQ(page.notifier.notices[0].c, kNoticePatternMissing.c) << c.name;
  }
}

}  // namespace
}  // namespace scryva
