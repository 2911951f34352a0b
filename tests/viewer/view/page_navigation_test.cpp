// Page turning on a real document view: the turns of every layout group at the ends of the
// document and within zoomed pairs, continuous turns that pass over pages already in view,
// going to a page with and without the skip, the horizontal offset kept by a turn in a
// zoomed single-page view, and reflowed pages turned from the page at the window's top.

#include "viewer/view/page_navigation.h"

#include <gtest/gtest.h>

#include "tests/viewer/support/command_view_fixture.h"

namespace scryva::testing {
namespace {

using PageNavigationTest = CommandViewTest;

TEST_F(PageNavigationTest, OnePageStaysPutInEveryMode) {
  for (const int32_t mode : {kLayoutSinglePage, kLayoutFacing, kLayoutFacingCover,
                             kLayoutContinuous}) {
    Show(Pages(1), mode);
    const WideRect before = Layout().view_rect;
    Apply(NextPage);
    EXPECT_EQ(Layout().view_rect, before) << "mode " << mode;
    EXPECT_EQ(Layout().current_page, 0);
    Apply(PreviousPage);
    EXPECT_EQ(Layout().view_rect, before) << "mode " << mode;
    Close();
  }
}

TEST_F(PageNavigationTest, ContinuousNextPageOnTheLastPageNeverScrollsBack) {
  // Zoomed in and scrolled down inside the only page: there is no next page, and the view
  // must not jump back to the page's top.
  Show(Pages(1), kLayoutContinuous, kZoomExplicit, 2 * kFixedOne);
  MoveTo(0, 0, 300);
  const WideRect before = Layout().view_rect;
  ASSERT_GT(before.y0, Layout().PageRect(0).y0 + 100);
  Apply(NextPage);
  EXPECT_EQ(Layout().view_rect, before);
}

TEST_F(PageNavigationTest, AZoomedPairShowsItsRightPageBeforeTheNextPair) {
  Show(Pages(4), kLayoutFacing, kZoomExplicit, kFixedOne);
  ASSERT_EQ(Layout().first_page, 0);
  ASSERT_EQ(Layout().current_page, 0);
  ASSERT_FALSE(PageFitsAcrossView(Layout(), 1));
  Apply(NextPage);
  EXPECT_EQ(Layout().first_page, 0);
  EXPECT_EQ(Layout().current_page, 1);
  Apply(NextPage);
  EXPECT_EQ(Layout().first_page, 2);
  // And back: the previous pair shown from its right page, then its cut left page.
  ASSERT_EQ(Layout().current_page, 2);
  Apply(PreviousPage);
  EXPECT_EQ(Layout().first_page, 0);
  EXPECT_EQ(Layout().current_page, 1);
  Apply(PreviousPage);
  EXPECT_EQ(Layout().first_page, 0);
  EXPECT_EQ(Layout().current_page, 0);
  Apply(PreviousPage);
  EXPECT_EQ(Layout().current_page, 0);
}

TEST_F(PageNavigationTest, CoverModeTurnsFromTheLonePageAndStopsAtTheLastPair) {
  Show(Pages(5), kLayoutFacingCover);
  ASSERT_EQ(Layout().first_page, -1);
  Apply(PreviousPage);
  EXPECT_EQ(Layout().first_page, -1);
  Apply(NextPage);
  EXPECT_EQ(Layout().first_page, 1);
  Apply(NextPage);
  EXPECT_EQ(Layout().first_page, 3);
  const ViewPosition at_end = State().view.params.position;
  Apply(NextPage);
  EXPECT_EQ(Layout().first_page, 3);
  EXPECT_EQ(State().view.params.position, at_end);
}

TEST_F(PageNavigationTest, SinglePageTurnsStopAtBothEnds) {
  Show(Pages(3));
  Apply(PreviousPage);
  EXPECT_EQ(Layout().first_page, 0);
  for (const int32_t expected : {1, 2, 2}) {
    Apply(NextPage);
    EXPECT_EQ(Layout().first_page, expected);
  }
  Apply(GoToFirstPage);
  EXPECT_EQ(Layout().first_page, 0);
  Apply(GoToLastPage);
  EXPECT_EQ(Layout().first_page, 2);
}

TEST_F(PageNavigationTest, ContinuousNextGoesBelowTheTopPageAndPreviousPassesWholePages) {
  // Small pages, and a wide seventh page that has the largest visible area while pages five
  // and six show whole above it.
  std::vector<TestPage> pages = Pages(9);
  pages[7].media_box = "[0 0 900 1600]";
  Show(pages, kLayoutContinuous, kZoomExplicit, kFixedOne / 4);
  // Page 3's lower part and page 4's top in view: the top page is 4, and Next goes below it.
  MoveTo(3, 0, 60);
  ASSERT_EQ(Layout().first_visible_page, 3);
  ASSERT_EQ(Layout().top_page, 4);
  Apply(NextPage);
  EXPECT_EQ(Layout().top_page, 5);
  EXPECT_EQ(Layout().first_visible_page, 5);

  MoveTo(5, 0, 0);
  ASSERT_EQ(Layout().current_page, 7);
  ASSERT_TRUE(PageFitsAlongView(Layout(), 5));
  ASSERT_TRUE(PageFitsAlongView(Layout(), 6));
  Apply(PreviousPage);
  EXPECT_EQ(State().view.params.position.page, 4);
  EXPECT_EQ(Layout().top_page, 4);
}

TEST_F(PageNavigationTest, ReflowedPagesTurnFromThePageAtTheTop) {
  ReflowDouble reflow;
  for (int32_t page = 0; page < 9; ++page) reflow.heights[page] = 150 << 16;
  Show(Pages(9), kLayoutReflowContinuous, kZoomExplicit, kFixedOne, &reflow);
  ASSERT_TRUE(Layout().IsReflowedSlot(0));
  // Page 3's lower part and page 4's top in view: the reader is on page 3, which Next leaves
  // for page 4 and Previous for page 2, each then at the top (the field names the page that
  // fills most of the window, which may be the one below).
  MoveTo(3, 0, 60);
  ASSERT_EQ(Layout().first_visible_page, 3);
  ASSERT_EQ(Layout().top_page, 4);
  EXPECT_EQ(ReflowReadingPage(Layout()), 3);
  Apply(NextPage);
  EXPECT_EQ(Layout().first_visible_page, 4);
  EXPECT_EQ(ReflowReadingPage(Layout()), 4);
  Apply(PreviousPage);
  EXPECT_EQ(Layout().first_visible_page, 3);
  EXPECT_EQ(ReflowReadingPage(Layout()), 3);
  MoveTo(3, 0, 60);
  Apply(PreviousPage);
  EXPECT_EQ(Layout().first_visible_page, 2);
  EXPECT_EQ(ReflowReadingPage(Layout()), 2);
}

// Pages that cannot be reflowed stand as drawn between reflowed ones, two in a row flush one
// below the other: a page gone to then has its predecessor's last row above it, which is not
// the page read. Next Page goes through each page and Previous Page back.
TEST_F(PageNavigationTest, ReflowedPagesTurnPastPagesShownAsDrawn) {
  ReflowDouble reflow;
  for (int32_t page = 0; page < 7; ++page) reflow.heights[page] = 150 << 16;
  reflow.not_reflowable = {{2, true}, {3, true}, {4, true}};
  Show(Pages(7), kLayoutReflowContinuous, kZoomExplicit, kFixedOne, &reflow);
  // The page's top in the window's first rows, within the margins.
  const auto at_top = [&](int32_t page) {
    const int64_t below = Layout().PageRect(page).y0 - Layout().view_rect.y0;
    return below >= 0 && below <= 6;
  };
  for (int32_t page = 1; page < 7; ++page) {
    Apply(NextPage);
    EXPECT_TRUE(at_top(page)) << page;
    EXPECT_EQ(Layout().SlotOfPage(page).placement.has_value(), page < 2 || page > 4) << page;
  }
  for (int32_t page = 5; page >= 0; --page) {
    Apply(PreviousPage);
    EXPECT_TRUE(at_top(page)) << page;
  }
}

TEST_F(PageNavigationTest, GoToTheCurrentPageSkipsOnlyWhenAsked) {
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, kFixedOne);
  MoveTo(1, 0, 200);
  ASSERT_EQ(Layout().current_page, 1);
  const WideRect inside = Layout().view_rect;
  Apply([](ViewState& state) { GoToPage(state, 1, true); });
  EXPECT_EQ(Layout().view_rect, inside);
  Apply([](ViewState& state) { GoToPage(state, 1, false); });
  // At the top of the page's cell now.
  EXPECT_LT(Layout().view_rect.y0, inside.y0);
  EXPECT_LE(Layout().view_rect.y0, Layout().PageRect(1).y0);
  EXPECT_GE(Layout().view_rect.y1, Layout().PageRect(1).y0);
  // Indices outside the document change nothing.
  const ViewPosition kept = State().view.params.position;
  Apply([](ViewState& state) {
    GoToPage(state, -1, false);
    GoToPage(state, 3, false);
  });
  EXPECT_EQ(State().view.params.position, kept);
}

TEST_F(PageNavigationTest, ATurnOfAZoomedSinglePageKeepsTheHorizontalOffsetInPixels) {
  // At 3.0 the view's left edge lies 400 pixels into page 0; the next page shows from the
  // same pixel, not from the same number of points.
  Show(Pages(2), kLayoutSinglePage, kZoomExplicit, 3 * kFixedOne);
  MoveTo(0, 400, 0);
  const int64_t offset = Layout().view_rect.x0 - Layout().PageRect(0).x0;
  ASSERT_GT(offset, 300);
  Apply(NextPage);
  ASSERT_EQ(Layout().first_page, 1);
  EXPECT_EQ(Layout().view_rect.x0 - Layout().PageRect(1).x0, offset);
}

TEST_F(PageNavigationTest, EnsurePageInLayoutGoesOnlyWhereThereIsNoSlot) {
  Show(Pages(6), kLayoutContinuous, kZoomExplicit, kFixedOne);
  const ViewPosition kept = State().view.params.position;
  Apply([](ViewState& state) { EnsurePageInLayout(state, 0, false); });
  EXPECT_EQ(State().view.params.position, kept);
  Apply([](ViewState& state) { EnsurePageInLayout(state, 5, false); });
  EXPECT_TRUE(Layout().IsPageVisible(5));
  EXPECT_EQ(State().view.params.position.page, 5);
}

}  // namespace
}  // namespace scryva::testing
