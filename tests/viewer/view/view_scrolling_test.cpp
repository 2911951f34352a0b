// Scrolling on a real document view: line steps by screen density, page turning at the top
// and bottom edges in single-page mode, the edges where nothing happens, scroll-bar values of
// any sign and size, a thumb position turned into a position with its fractions (also in a
// layout turned upside down), and showing a page rectangle with the minimal policy.

#include "viewer/view/view_scrolling.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/viewer/support/command_view_fixture.h"

namespace scryva::testing {
namespace {

using ViewScrollingTest = CommandViewTest;

TEST(ScrollSteps, LineStepIsHalfTheScreenDensity) {
  EXPECT_EQ(LineStep(96), 48);
  EXPECT_EQ(LineStep(131), 65);
  EXPECT_EQ(LineStep(192), 96);
}

TEST(ScrollSteps, BarValuesOfAnySignAndSizeBecomeUsable) {
  struct Case {
    int32_t position, page, range;
    ScrollBarValues expected;
  };
  const Case cases[] = {
      {-5, 20, 0, {0, 1, 1}},
      {0, 10, 10, {0, 10, 10}},
      {8, 5, 10, {5, 5, 10}},
      {3, 0, 10, {3, 1, 10}},
      {3, -7, 10, {3, 1, 10}},
      {INT_MAX, INT_MAX, INT_MAX, {0, INT_MAX, INT_MAX}},
      {INT_MIN, INT_MIN, INT_MIN, {0, 1, 1}},
      {INT_MAX - 1, 2, INT_MAX, {INT_MAX - 2, 2, INT_MAX}},
  };
  for (const Case& c : cases) {
    const ScrollBarValues bar = ClampScrollBarValues(c.position, c.page, c.range);
    EXPECT_EQ(bar.position, c.expected.position) << c.position << " " << c.page << " " << c.range;
    EXPECT_EQ(bar.page, c.expected.page) << c.position << " " << c.page << " " << c.range;
    EXPECT_EQ(bar.range, c.expected.range) << c.position << " " << c.page << " " << c.range;
  }
}

TEST_F(ViewScrollingTest, SinglePageScrollsTurnPagesAtTheEdges) {
  // At 1.0 a page (400 pixels high) is taller than the window: scrolling reaches its edges.
  Show(Pages(5), kLayoutSinglePage, kZoomExplicit, kFixedOne);
  // The bottom of page 3 of 5, scrolled right a little.
  MoveTo(2, 30, 400);
  ASSERT_EQ(Layout().first_page, 2);
  ASSERT_EQ(Layout().view_rect.y1, Layout().extent.y1);
  const int64_t left = Layout().view_rect.x0;
  Apply([](ViewState& state) { ScrollDown(state, 48); });
  EXPECT_EQ(Layout().first_page, 3);
  EXPECT_EQ(Layout().view_rect.y0, Layout().extent.y0);
  EXPECT_EQ(Layout().view_rect.x0, left);
  EXPECT_EQ(State().render_jobs.margins.bottom, 144);
  EXPECT_EQ(State().render_jobs.margins.top, 0);

  // Inside a page a scroll moves by the distance.
  Apply([](ViewState& state) { ScrollDown(state, 48); });
  EXPECT_EQ(Layout().first_page, 3);
  EXPECT_EQ(Layout().view_rect.y0, Layout().extent.y0 + 48);

  // From the top of a page, up shows the bottom of the one before.
  MoveTo(1, 30, 0);
  ASSERT_EQ(Layout().view_rect.y0, Layout().extent.y0);
  Apply([](ViewState& state) { ScrollUp(state, 48); });
  EXPECT_EQ(Layout().first_page, 0);
  EXPECT_EQ(Layout().view_rect.y1, Layout().extent.y1);
  EXPECT_EQ(State().render_jobs.margins.top, 144);

  // At the bottom of the last page, and at the top of the first, nothing happens.
  for (const auto& [page, y, down] : {std::tuple{4, 400, true}, std::tuple{0, 0, false}}) {
    MoveTo(page, 0, y);
    const ViewPosition kept = State().view.params.position;
    const WideRect view = Layout().view_rect;
    Apply([down = down](ViewState& state) {
      if (down) {
        ScrollDown(state, 48);
      } else {
        ScrollUp(state, 48);
      }
    });
    EXPECT_EQ(Layout().view_rect, view) << page;
    EXPECT_EQ(State().view.params.position, kept) << page;
  }
}

TEST_F(ViewScrollingTest, ContinuousStopsAtTheEndAndNothingScrollsPastTheRightEdge) {
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, 2 * kFixedOne);
  MoveTo(2, 0, 10'000);
  ASSERT_EQ(Layout().view_rect.y1, Layout().extent.y1);
  const ViewPosition at_end = State().view.params.position;
  Apply([](ViewState& state) { ScrollDown(state, 48); });
  EXPECT_EQ(State().view.params.position, at_end);

  MoveTo(1, 10'000, 0);
  ASSERT_EQ(Layout().view_rect.x1, Layout().extent.x1);
  const ViewPosition at_right = State().view.params.position;
  Apply([](ViewState& state) { ScrollRight(state, 48); });
  EXPECT_EQ(State().view.params.position, at_right);
  Apply([](ViewState& state) { ScrollLeft(state, 48); });
  EXPECT_EQ(Layout().view_rect.x1, Layout().extent.x1 - 48);
}

TEST_F(ViewScrollingTest, ALineScrollPastANarrowPageMovesOnlyDown) {
  // A narrow page centred in a column made wide by its neighbour: each step must move the view
  // down by the step and not sideways by the page's inset.
  std::vector<TestPage> pages = {{"[0 0 600 400]", 0}, {"[0 0 200 400]", 0},
                                 {"[0 0 200 400]", 0}};
  Show(pages, kLayoutContinuous, kZoomExplicit, kFixedOne);
  MoveTo(1, 0, 60);
  // Measured from page 1, which stays in view: a relayout may move the layout's origin.
  const auto offset = [&] {
    const WideRect page = Layout().PageRect(1);
    return WidePoint{Layout().view_rect.x0 - page.x0, Layout().view_rect.y0 - page.y0};
  };
  const WidePoint before = offset();
  ASSERT_EQ(Layout().ReferencePage(Layout().view_rect), 1);
  for (int step = 1; step <= 3; ++step) {
    Apply([](ViewState& state) { ScrollDown(state, 48); });
    ASSERT_TRUE(Layout().IsPageVisible(1));
    EXPECT_EQ(offset().x, before.x) << step;
    EXPECT_EQ(offset().y, before.y + 48 * step) << step;
  }
}

TEST_F(ViewScrollingTest, AThumbPositionBecomesAPositionWithTheBarsFractions) {
  Show(Pages(1));
  Apply([](ViewState& state) { SetVerticalScrollPosition(state, {0, 10, 10}); });
  const ViewPosition& position = State().view.params.position;
  EXPECT_EQ(position.page, 0);
  ASSERT_TRUE(position.vertical_fractions.has_value());
  EXPECT_EQ(*position.vertical_fractions, (FractionPair{0, kFixedOne}));
  EXPECT_FALSE(position.horizontal_fractions.has_value());

  // Down a continuous document: the thumb at half way shows the middle pages.
  Show(Pages(9), kLayoutContinuous, kZoomExplicit, kFixedOne);
  Apply([](ViewState& state) { SetVerticalScrollPosition(state, {45, 10, 100}); });
  EXPECT_GE(Layout().current_page, 3);
  EXPECT_LE(Layout().current_page, 5);
  EXPECT_EQ(*State().view.params.position.vertical_fractions,
            (FractionPair{FixedDiv(45, 100), FixedDiv(55, 100)}));
}

TEST_F(ViewScrollingTest, ADroppedThumbStaysWhereItWasDroppedOnPagesOfMixedSizes) {
  // Strips, letters and posters in turn: the pages laid out around the view differ from the
  // average by far.
  const char* const boxes[] = {"[0 0 50 400]",   "[0 0 2384 3370]", "[0 0 612 792]",
                               "[0 0 100 1200]", "[0 0 1190 842]",  "[0 0 300 400]"};
  std::vector<TestPage> pages;
  for (int i = 0; i < 90; ++i) pages.push_back(TestPage{boxes[(i * 5) % 6], 0});
  for (const int32_t zoom : {kZoomFitWidth, kZoomExplicit}) {
    Show(pages, kLayoutContinuous, zoom, kFixedOne / 4);
    // Where a thumb stands on a track of 635 pixels (the desktop's bar), from its values.
    const auto thumb_at = [](int32_t position, int32_t page, int32_t range) {
      constexpr int64_t kTrack = 635;
      const int64_t thumb = std::max<int64_t>(6, kTrack * page / range);
      return static_cast<double>(kTrack - thumb) * position / (range - page);
    };
    for (const int per_mille : {30, 150, 230, 500, 680, 850, 920, 990}) {
      ASSERT_TRUE(Screen().scroll_bars.has_value());
      const ScrollBarSettings bar = *Screen().scroll_bars;
      const int32_t page = bar.vertical_end - bar.vertical_position;
      const int32_t range = bar.vertical_total;
      ASSERT_GT(range, page);
      const auto dropped = static_cast<int32_t>(int64_t{range - page} * per_mille / 1000);
      Apply([&](ViewState& state) { SetVerticalScrollPosition(state, {dropped, page, range}); });
      const ScrollBarSettings settled = *Screen().scroll_bars;
      EXPECT_NEAR(thumb_at(settled.vertical_position,
                           settled.vertical_end - settled.vertical_position,
                           settled.vertical_total),
                  thumb_at(dropped, page, range), 2.0)
          << "zoom " << zoom << ", dropped at " << per_mille << " per mille";
    }
  }
}

TEST_F(ViewScrollingTest, UpsideDownTheVerticalThumbAtTheTopShowsTheLayoutsEnd) {
  // Reflowed pages laid out upside down: the window's top is the layout's end, so the thumb
  // at the top of the bar is read from its mirrored position.
  for (const int32_t rotation : {0, 180}) {
    ReflowDouble reflow;
    for (int32_t page = 0; page < 6; ++page) reflow.heights[page] = Pt(500);
    Show(Pages(6), kLayoutReflowContinuous, kZoomExplicit, kFixedOne, &reflow);
    // Every mode keeps the layout's rotation: the layout is turned outright.
    Apply([&](ViewState& state) {
      state.view.layout.params.layout_rotation = rotation;
      state.view.layout_dirty = true;
      state.view.params_changed = true;
    });
    ASSERT_EQ(Layout().view_transform.angle, rotation);
    // The bar as the view set it on the window.
    ASSERT_TRUE(Screen().scroll_bars.has_value());
    const ScrollBarSettings bar = *Screen().scroll_bars;
    const int32_t page = bar.vertical_end - bar.vertical_position;
    const int32_t range = bar.vertical_total;
    ASSERT_GT(range, page);
    // The thumb at the top of the bar, then at its bottom: the layout's start and its end
    // (the pages are reflowed to estimated heights, so "the end" is the last pages).
    Apply([&](ViewState& state) { SetVerticalScrollPosition(state, {0, page, range}); });
    const int32_t at_top = Layout().current_page;
    EXPECT_EQ(*State().view.params.position.vertical_fractions,
              (FractionPair{0, FixedDiv64(page, range)}));
    Apply([&](ViewState& state) {
      SetVerticalScrollPosition(state, {range - page, page, range});
    });
    const int32_t at_bottom = Layout().current_page;
    if (rotation == 0) {
      EXPECT_EQ(at_top, 0);
      EXPECT_GE(at_bottom, 4);
    } else {
      EXPECT_GE(at_top, 4);
      EXPECT_EQ(at_bottom, 0);
    }
    Close();
  }
}

TEST_F(ViewScrollingTest, ShowPageRectMovesOnlyForWhatIsOutOfView) {
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, kFixedOne);
  MoveTo(1, 0, 0);
  // A small rectangle near the page's top-left, well inside the view.
  const ViewPosition kept = State().view.params.position;
  Apply([](ViewState& state) {
    ShowPageRect(state, 1, {Pt(20), Pt(300), Pt(60), Pt(340)}, kShowMinimal, 5);
  });
  EXPECT_EQ(State().view.params.position, kept);

  // Near the page's bottom: the least move brings it in, 5 pixels above the window's bottom.
  Apply([](ViewState& state) {
    ShowPageRect(state, 1, {Pt(20), Pt(20), Pt(60), Pt(40)}, kShowMinimal, 5);
  });
  const WideRect shown = Layout().PageRectToLayout(1, {Pt(20), Pt(20), Pt(60), Pt(40)});
  EXPECT_EQ(Layout().view_rect.y1 - shown.y1, 5);

  // Taller than the window and twice the margin: centred on that axis.
  Apply([](ViewState& state) {
    ShowPageRect(state, 1, {Pt(20), Pt(0), Pt(60), Pt(400)}, kShowMinimal, 5);
  });
  const WideRect tall = Layout().PageRectToLayout(1, {Pt(20), Pt(0), Pt(60), Pt(400)});
  EXPECT_LE(std::abs((Layout().view_rect.y0 + Layout().view_rect.y1) - (tall.y0 + tall.y1)), 2);

  // A page after the grid is gone to, the rectangle at the window's top-left.
  Apply([](ViewState& state) {
    ShowPageRect(state, 2, {Pt(100), Pt(300), Pt(140), Pt(340)}, kShowTopLeft, 5);
  });
  const WideRect corner = Layout().PageRectToLayout(2, {Pt(100), Pt(300), Pt(140), Pt(340)});
  EXPECT_EQ(corner.y0 - Layout().view_rect.y0, 5);
}

}  // namespace
}  // namespace scryva::testing
