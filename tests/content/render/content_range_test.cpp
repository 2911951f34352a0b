// A page drawn restricted to ranges of its operators: only what lies inside a range draws,
// each range through its own matrix, and a restricted run applies no clip.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/consumer/content_position.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PageSpec;
using testing::RenderedPage;
using testing::Rgb;

constexpr const char* kTwoSquares = "1 0 0 rg 10 10 20 20 re f 0 0 1 rg 60 60 20 20 re f";

bool IsRed(Rgb c) { return c.r >= 250 && c.g <= 5 && c.b <= 5; }
bool IsBlue(Rgb c) { return c.r <= 5 && c.g <= 5 && c.b >= 250; }

ContentRange Range(uint32_t low, uint32_t high, FixedMatrix matrix = kIdentityMatrix) {
  ContentRange r;
  r.low.operator_count = low;
  r.high.operator_count = high;
  r.matrix = matrix;
  return r;
}

RenderedPage Render(const std::string& content, const std::vector<ContentRange>* ranges) {
  testing::TestEngine engine;
  PageSpec spec;
  spec.content = content;
  return RenderedPage(engine.Context(), spec, {.ranges = ranges});
}

TEST(ContentRangeTest, OnlyOperatorsInsideTheRangesDraw) {
  const uint32_t kAll = UINT32_MAX;
  struct Case {
    const char* name;
    std::vector<ContentRange> ranges;
    bool red, blue;
  };
  const Case cases[] = {
      {"one range over everything", {Range(0, kAll)}, true, true},
      {"an empty list: exhausted at once", {}, false, false},
      {"a range before the content", {Range(0, 0)}, false, false},
  };
  for (const Case& c : cases) {
    const RenderedPage page = Render(kTwoSquares, &c.ranges);
    ASSERT_FALSE(page.error) << c.name;
    EXPECT_EQ(IsRed(page.User(20, 20)), c.red) << c.name;
    EXPECT_EQ(IsBlue(page.User(70, 70)), c.blue) << c.name;
  }
  const RenderedPage whole = Render(kTwoSquares, nullptr);
  EXPECT_TRUE(IsRed(whole.User(20, 20)) && IsBlue(whole.User(70, 70)));
}

// Ranges that end at each operator in turn: the first square appears before the second,
// and once an operator draws, every longer range draws it too.
TEST(ContentRangeTest, RangesCutBetweenOperators) {
  int first_red = -1;
  int first_blue = -1;
  for (uint32_t end = 0; end < 16; ++end) {
    const std::vector<ContentRange> ranges{Range(0, end)};
    const RenderedPage page = Render(kTwoSquares, &ranges);
    ASSERT_FALSE(page.error) << end;
    const bool red = IsRed(page.User(20, 20));
    const bool blue = IsBlue(page.User(70, 70));
    if (red && first_red < 0) first_red = static_cast<int>(end);
    if (blue && first_blue < 0) first_blue = static_cast<int>(end);
    if (first_red >= 0) {
      EXPECT_TRUE(red) << end;
    }
    if (first_blue >= 0) {
      EXPECT_TRUE(blue) << end;
    }
  }
  ASSERT_GE(first_red, 0);
  ASSERT_GT(first_blue, first_red);
  // A range from just after the first square's fill draws the second square alone.
  const std::vector<ContentRange> tail{Range(static_cast<uint32_t>(first_red) + 1, UINT32_MAX)};
  const RenderedPage page = Render(kTwoSquares, &tail);
  EXPECT_FALSE(IsRed(page.User(20, 20)));
  EXPECT_TRUE(IsBlue(page.User(70, 70)));
}

TEST(ContentRangeTest, RangeMatrixMovesItsContentAndClipsAreNotApplied) {
  // Moved 40 to the right by the range's matrix.
  const std::vector<ContentRange> moved{Range(0, UINT32_MAX, {kFixedOne, 0, 0, kFixedOne,
                                                             40 * kFixedOne, 0})};
  const RenderedPage page = Render("1 0 0 rg 10 10 20 20 re f", &moved);
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(RenderedPage::IsWhite(page.User(20, 20)));
  EXPECT_TRUE(IsRed(page.User(60, 20)));
  // The clip to the lower left corner is not applied in a restricted run.
  const std::vector<ContentRange> all{Range(0, UINT32_MAX)};
  const RenderedPage clipped = Render("0 0 10 10 re W n 0 0 1 rg 0 0 100 100 re f", &all);
  ASSERT_FALSE(clipped.error);
  EXPECT_TRUE(IsBlue(clipped.User(50, 50)));
  const RenderedPage plain = Render("0 0 10 10 re W n 0 0 1 rg 0 0 100 100 re f", nullptr);
  EXPECT_TRUE(RenderedPage::IsWhite(plain.User(50, 50)));
}

bool IsDark(Rgb c) { return c.r < 100 && c.g < 100 && c.b < 100; }

ContentRange MovedRange(const std::vector<SegmentMove>& moves, FixedMatrix matrix) {
  ContentRange r = Range(0, UINT32_MAX, matrix);
  r.moves = moves.data();
  r.move_count = static_cast<uint32_t>(moves.size());
  return r;
}

// A layout's segment moves take the glyphs of a run where it put them, each move the next
// glyphs; a picture in a range is drawn through the range's matrix alone.
TEST(ContentRangeTest, SegmentMovesPlaceGlyphsAndMatricesPlacePictures) {
  constexpr Fixed k = kFixedOne;
  const FixedMatrix identity = kIdentityMatrix;
  struct Probe {
    int32_t x, y;
    bool dark;
  };
  struct Case {
    const char* name;
    std::string content;
    std::vector<SegmentMove> moves;
    FixedMatrix matrix;
    std::vector<Probe> probes;
  };
  // Helvetica's I at 40 points from x = 5 has its stem about x = 10, from y = 5 to 33.
  const Case cases[] = {
      {"a Tj moved up and right", "BT /F1 40 Tf 5 5 Td (I) Tj ET",
       {{identity, 50 * k, 50 * k, 1}}, identity, {{10, 20, false}, {60, 70, true}}},
      {"a TJ with two moves", "BT /F1 40 Tf 5 5 Td [(I) -1000 (I)] TJ ET",
       {{identity, 0, 50 * k, 1}, {identity, -40 * k, 0, 1}}, identity,
       {{10, 20, false}, {61, 20, false}, {10, 70, true}, {21, 20, true}}},
      {"an image halved",
       std::string("q 40 0 0 40 10 10 cm BI /W 1 /H 1 /CS /G /BPC 8 ID ") + '\0' + " EI Q", {},
       {k / 2, 0, 0, k / 2, 0, 0}, {{15, 15, true}, {40, 40, false}}},
  };
  testing::TestEngine engine;
  for (const Case& c : cases) {
    PageSpec spec;
    spec.resources = "<< /Font << /F1 5 0 R >> >>";
    spec.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    spec.content = c.content;
    const std::vector<ContentRange> ranges{MovedRange(c.moves, c.matrix)};
    const RenderedPage page(engine.Context(), spec,
                            {.font_cache = true, .ranges = &ranges, .unicode_maps = true});
    ASSERT_FALSE(page.error) << c.name;
    for (const Probe& p : c.probes) {
      EXPECT_EQ(IsDark(page.User(p.x, p.y)), p.dark) << c.name << " at " << p.x << " " << p.y;
    }
  }
}

}  // namespace
}  // namespace scryva
