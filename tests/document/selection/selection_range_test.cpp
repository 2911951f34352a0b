// Range location: geometric requests to the text ranges they select.

#include <gtest/gtest.h>

#include "document/selection/selection_request.h"
#include "tests/document/selection/selection_fixture.h"

namespace scryva {
namespace {

using testing::FixturePage;
using testing::RunInEngine;
using testing::SelectionDocument;

// Helvetica 20: "Hello world" spans x 72..170.9 on the baseline 700 (boxes about 695.5..718.6),
// "Second line" x 72..160.3 on 670.
constexpr char kTwoLines[] =
    "BT /F1 20 Tf 72 700 Td (Hello world) Tj 0 -30 Td (Second line) Tj ET";

class SelectionRangeTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  ::scryva::testing::TestEngine engine;
};

TEST_F(SelectionRangeTest, ModesOnTwoLines) {
  const struct {
    const char* what;
    double x0, y0, x1, y1;
    int32_t mode;
    const char* text;  // null: no range
  } cases[] = {
      {"touching runs from the first hit to the last", 100, 670, 120, 700, 0, "llo worldSecon"},
      {"touching, one line", 100, 690, 130, 730, 0, "llo w"},
      {"inside takes whole boxes only", 100, 690, 130, 730, 1, "lo "},
      {"inside, boxes cut by the rectangle", 100, 670, 130, 700, 1, nullptr},
      {"between the nearest characters", 100, 700, 120, 670, 2, "llo worldSecon"},
      {"between, points swapped", 120, 670, 100, 700, 2, "llo worldSecon"},
      {"between, a drag straight down", 100, 700, 100, 670, 2, "llo worldSec"},
      {"between, a drag straight across", 100, 700, 140, 700, 2, "llo wo"},
      {"nothing there", 300, 300, 310, 310, 0, nullptr},
      {"nothing there, between points", 300, 300, 310, 310, 2, nullptr},
      {"an unknown mode", 0, 0, 612, 792, 3, nullptr},
      {"a negative mode", 0, 0, 612, 792, -1, nullptr},
  };
  RunInEngine(ctx(), [&] {
    SelectionDocument doc(ctx(), {{kTwoLines}});
    for (const auto& c : cases) {
      const std::optional<TextRange> range = doc.LocateOnPage(0, c.x0, c.y0, c.x1, c.y1, c.mode);
      if (c.text == nullptr) {
        EXPECT_FALSE(range.has_value()) << c.what;
        continue;
      }
      ASSERT_TRUE(range.has_value()) << c.what;
      EXPECT_EQ(doc.Text(*range), c.text) << c.what;
      EXPECT_FALSE(range->start.EndFlag()) << c.what;
      EXPECT_TRUE(range->end.EndFlag()) << c.what;
    }
  });
}

TEST_F(SelectionRangeTest, TwoEqualPointsGiveACaretAtTheNearestCharacter) {
  RunInEngine(ctx(), [&] {
    SelectionDocument doc(ctx(), {{kTwoLines}});
    const auto chars = doc.Chars(0);
    const std::optional<TextRange> caret = doc.LocateOnPage(0, 100, 700, 100, 700, 2);
    ASSERT_TRUE(caret.has_value());
    // The first "l" (x 97.6..102) is nearest to (100, 700).
    EXPECT_EQ(caret->start.at, chars[2].at.at);
    EXPECT_EQ(caret->end.at, caret->start.at);
    EXPECT_EQ(doc.Text(*caret), "");
  });
}

TEST_F(SelectionRangeTest, PagesBetweenTheEndsAreSelectedWhole) {
  RunInEngine(ctx(), [&] {
    SelectionDocument doc(ctx(), {{"BT /F1 20 Tf 72 700 Td (Page one) Tj 0 -600 Td (End one) Tj ET"},
                                  {"BT /F1 20 Tf 72 700 Td (Page two) Tj 0 -600 Td (End two) Tj ET"},
                                  {"BT /F1 20 Tf 72 700 Td (Page three) Tj ET"}});
    SelectionEnd a;
    a.page = 2;
    a.point = {SelectionDocument::Fix(100), SelectionDocument::Fix(700)};
    a.page_box = {0, 0, SelectionDocument::Fix(612), SelectionDocument::Fix(792)};
    SelectionEnd b = a;
    b.page = 0;
    b.point = {SelectionDocument::Fix(100), SelectionDocument::Fix(100)};
    // The later page given first: the ends are put in page order.
    for (const int32_t mode : {0, 2}) {
      const std::optional<TextRange> range = doc.Locate(RequestBetweenPoints(a, b), mode);
      ASSERT_TRUE(range.has_value()) << mode;
      EXPECT_EQ(doc.Text(*range), "d one|Page twoEnd two|Pag") << mode;
      EXPECT_EQ(range->start.PageIndex(), 0);
      EXPECT_EQ(range->end.PageIndex(), 2);
    }
    // Ends outside the document visit only its pages.
    SelectionRequest wide;
    wide.first_page = -5;
    wide.last_page = 0x7FFFFFFF;
    const std::optional<TextRange> all = doc.Locate(wide, 0);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(doc.Text(*all), "Page oneEnd one|Page twoEnd two|Page three");
    SelectionRequest inverted;
    inverted.first_page = 2;
    inverted.last_page = 1;
    EXPECT_FALSE(doc.Locate(inverted, 0).has_value());
  });
}

TEST(SelectionRequestTest, TwoPageRequestsTakeTheCornersShownAtTheEnds) {
  const Fixed w = 612 << 16;
  const Fixed h = 792 << 16;
  const struct {
    int32_t rotation;
    FixedPoint bottom_right;  // shown at the bottom right of the earlier page
    FixedPoint top_left;      // shown at the top left of the later page
  } cases[] = {
      {0, {w, 0}, {0, h}},
      {90, {w, h}, {0, 0}},
      {180, {0, h}, {w, 0}},
      {270, {0, 0}, {w, h}},
  };
  for (const auto& c : cases) {
    SelectionEnd a{3, {100 << 16, 400 << 16}, c.rotation, {0, 0, w, h}, nullptr};
    SelectionEnd b{5, {200 << 16, 300 << 16}, c.rotation, {0, 0, w, h}, nullptr};
    for (const bool swapped : {false, true}) {
      const SelectionRequest r = swapped ? RequestBetweenPoints(b, a) : RequestBetweenPoints(a, b);
      EXPECT_EQ(r.first_page, 3);
      EXPECT_EQ(r.last_page, 5);
      EXPECT_EQ(r.first_rect, NormalizeRect(FixedRect{a.point.x, a.point.y, c.bottom_right.x,
                                                      c.bottom_right.y}))
          << c.rotation;
      EXPECT_EQ(r.last_rect, NormalizeRect(FixedRect{c.top_left.x, c.top_left.y, b.point.x,
                                                     b.point.y}))
          << c.rotation;
      EXPECT_EQ(r.first_point.page, 3);
      EXPECT_EQ(r.second_point.x, b.point.x);
    }
  }
  // One page: the rectangle spans the points and the last rectangle stays empty.
  SelectionEnd a{1, {300 << 16, 100 << 16}, 90, {0, 0, w, h}, nullptr};
  SelectionEnd b{1, {100 << 16, 200 << 16}, 90, {0, 0, w, h}, nullptr};
  const SelectionRequest one = RequestBetweenPoints(a, b);
  EXPECT_EQ(one.first_rect, (FixedRect{100 << 16, 100 << 16, 300 << 16, 200 << 16}));
  EXPECT_EQ(one.last_rect, FixedRect{});
  EXPECT_EQ(one.first_point.x, 300 << 16);
}

TEST(SelectionRequestTest, FarBoxesKeepTheirDistanceIn64Bits) {
  // Centre sums and differences of boxes far apart exceed 32 bits: a far box must not come
  // out nearer than a near one, nor negative.
  const SelectionPoint point{0, -30000 << 16, -30000 << 16};
  const FixedRect near{-29990 << 16, -29990 << 16, -29980 << 16, -29980 << 16};
  const FixedRect far{30000 << 16, 30000 << 16, 0x7FFF0000, 0x7FFF0000};
  const std::optional<int64_t> d_near = PointDistance(point, 0, near);
  const std::optional<int64_t> d_far = PointDistance(point, 0, far);
  ASSERT_TRUE(d_near && d_far);
  EXPECT_EQ(*d_near, int64_t{15} << 17);
  EXPECT_GT(*d_far, *d_near);
  EXPECT_GT(*d_far, int64_t{0x7FFFFFFF});
  EXPECT_FALSE(PointDistance(point, 1, near).has_value());
}

TEST_F(SelectionRangeTest, DuplicateOffPageAndUnicodelessRunsAreNotSelected) {
  RunInEngine(ctx(), [&] {
    SelectionDocument doc(ctx(), {{"BT /F1 20 Tf 72 700 Td (Bold) Tj ET "
                                   "BT /F1 20 Tf 72 700 Td (Bold) Tj ET "
                                   "BT /F1 20 Tf 700 500 Td (Off) Tj ET "
                                   "BT /F3 20 Tf 72 600 Td <00410042> Tj ET"}});
    const auto chars = doc.Chars(0);
    ASSERT_EQ(chars.size(), 4u);
    for (const int32_t mode : {0, 1, 2}) {
      const std::optional<TextRange> range = doc.LocateOnPage(0, -1000, -1000, 2000, 2000, mode);
      ASSERT_TRUE(range.has_value()) << mode;
      EXPECT_EQ(range->start.at, chars[0].at.at) << mode;
      EXPECT_EQ(range->end.at.Key(), (ContentPosition{chars[3].at.at.run, chars[3].at.at.operator_count,
                                                      chars[3].at.at.first_counter,
                                                      chars[3].at.at.second_counter, 0, true})
                                         .Key())
          << mode;
    }
    // Only the Unicode-less run lies here.
    EXPECT_FALSE(doc.LocateOnPage(0, 60, 590, 200, 620, 0).has_value());
  });
}

TEST_F(SelectionRangeTest, AGlyphOfNoWidthIsInsideOnlyWhereItStands) {
  RunInEngine(ctx(), [&] {
    // Squeezed to no width: its box has no area, yet lies at x 300 only.
    SelectionDocument doc(ctx(), {{"BT /F1 20 Tf 0 Tz 300 700 Td (x) Tj ET "
                                   "BT /F1 20 Tf 100 Tz 72 400 Td (Hello) Tj ET"}});
    const std::optional<TextRange> range = doc.LocateOnPage(0, 60, 390, 200, 430, 1);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(doc.Text(*range), "Hello");
    // A rectangle that cuts its box through the ascent does not hold it.
    EXPECT_FALSE(doc.LocateOnPage(0, 250, 705, 350, 730, 1).has_value());
    const std::optional<TextRange> there = doc.LocateOnPage(0, 290, 690, 310, 730, 1);
    ASSERT_TRUE(there.has_value());
    EXPECT_EQ(doc.Text(*there), "x");
  });
}

}  // namespace
}  // namespace scryva
