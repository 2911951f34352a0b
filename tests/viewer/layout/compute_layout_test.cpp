// Laying documents out: the grid of each mode, the scale of each zoom, the scroll bars, the
// placement of pages in their cells and the view rectangle the position asks for.

#include "viewer/layout/compute_layout.h"

#include <gtest/gtest.h>

#include "tests/viewer/layout/layout_test_document.h"

namespace scryva::testing {
namespace {

using ComputeLayoutTest = LayoutTest;

// A page's rectangle in window pixels.
WideRect PageInWindow(const PageLayout& layout, int32_t page) {
  return layout.LayoutRectToWindow(layout.PageRect(page));
}

TEST_F(ComputeLayoutTest, ALetterPageFitsASmallWindowWithoutBars) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(1));
    const auto layout = Layout(Params(240, 320));
    // 227 / 612 of a point per pixel: the 12 pixels of margins and one more come off the width,
    // which is tighter than the height.
    EXPECT_EQ(layout->scale, 24308);
    EXPECT_FALSE(layout->horizontal_bar_shown);
    EXPECT_FALSE(layout->vertical_bar_shown);
    EXPECT_EQ(layout->SlotOfPage(0).width, 227);
    EXPECT_EQ(layout->SlotOfPage(0).height, 294);
    EXPECT_EQ(PageInWindow(*layout, 0), (WideRect{6, 13, 233, 307}));
    EXPECT_EQ(layout->extent, (WideRect{0, 0, 240, 320}));
    EXPECT_EQ(layout->view_rect, layout->extent);
    EXPECT_EQ(layout->current_page, 0);
    EXPECT_FALSE(layout->SlotOfPage(0).provisional);
  });
}

TEST_F(ComputeLayoutTest, ExplicitScalesAreClampedToTheZoomRange) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(1));
    const struct {
      Fixed asked;
      Fixed laid_out;
    } cases[] = {{20 * kFixedOne, 10 * kFixedOne}, {kFixedOne / 100, 5242}, {kFixedOne, kFixedOne}};
    for (const auto& c : cases) {
      ViewParams params = Params(240, 320, kLayoutSinglePage, kZoomExplicit);
      params.explicit_scale = c.asked;
      EXPECT_EQ(Layout(params)->scale, c.laid_out) << c.asked;
    }
  });
}

TEST_F(ComputeLayoutTest, AHugePageIsScaledSoThatItsFarCornerStaysInPixelRange) {
  RunInEngine(ctx(), [&] {
    Open({{"[0 0 20000 20000]"}});
    ViewParams params = Params(240, 320, kLayoutSinglePage, kZoomExplicit);
    params.explicit_scale = 10 * kFixedOne;
    const auto layout = Layout(params);
    // About 29,490 pixels over 20,000 points: below the smallest zoom's bound of 10.0.
    EXPECT_NEAR(layout->scale / 65536.0, 1.4745, 0.0001);
    EXPECT_LE(layout->SlotOfPage(0).width, 29491);
    EXPECT_LE(layout->SlotOfPage(0).height, 29491);
    const FixedPoint corner = TransformPoint(layout->SlotOfPage(0).matrix, {Pt(20000), 0});
    EXPECT_LE(corner.x, 29491 << 16);
    EXPECT_LE(corner.y, 29491 << 16);
  });
}

TEST_F(ComputeLayoutTest, FacingPagesMeetAtTheGutterWithSixPixelsBetweenThem) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(4));
    ViewParams params = Params(640, 480, kLayoutFacing, kZoomExplicit, 2);
    params.explicit_scale = kFixedOne / 2;
    const auto layout = Layout(params);
    EXPECT_EQ(layout->first_page, 2);
    EXPECT_EQ(layout->columns, 2);
    const WideRect left = layout->PageRect(2);
    const WideRect right = layout->PageRect(3);
    EXPECT_EQ(right.x0 - left.x1, 6);
    EXPECT_EQ(left.y0, right.y0);
    EXPECT_EQ(layout->CellRectOfPage(2).x1 - left.x1, 3);
    EXPECT_EQ(right.x0 - layout->CellRectOfPage(3).x0, 3);
    // The spare width of the window is shared by both sides.
    const int64_t outer_left = left.x0 - layout->view_rect.x0;
    const int64_t outer_right = layout->view_rect.x1 - right.x1;
    EXPECT_LE(std::abs(outer_left - outer_right), 1);
    EXPECT_GE(outer_left, 6);
  });
}

TEST_F(ComputeLayoutTest, FacingPagesThatFillTheWidthHaveOuterMarginsOfSix) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(2));
    // Two letter pages at 0.5 are 306 pixels each: 6 + 306 + 6 + 306 + 6 = 630.
    ViewParams params = Params(630, 480, kLayoutFacing, kZoomExplicit);
    params.explicit_scale = kFixedOne / 2;
    params.vertical_bar_mode = kBarNever;
    const auto layout = Layout(params);
    ASSERT_EQ(layout->SlotOfPage(0).width, 306);
    const WideRect left = PageInWindow(*layout, 0);
    const WideRect right = PageInWindow(*layout, 1);
    EXPECT_EQ(left.x0, 6);
    EXPECT_EQ(right.x0 - left.x1, 6);
    EXPECT_EQ(630 - right.x1, 6);
  });
}

TEST_F(ComputeLayoutTest, GridShapesOfTheLayoutModes) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(5));
    const struct {
      int32_t mode;
      int32_t page;
      int32_t first;
      int32_t columns;
      int32_t rows;
    } cases[] = {
        {kLayoutSinglePage, 3, 3, 1, 1}, {kLayoutFacing, 3, 2, 2, 1},
        {kLayoutFacing, 4, 4, 2, 1},     {kLayoutFacingCover, 0, -1, 2, 1},
        {kLayoutFacingCover, 2, 1, 2, 1}, {kLayoutContinuous, 3, 0, 1, 5},
        {kLayoutReflowContinuous, 3, 0, 1, 5},
    };
    for (const auto& c : cases) {
      const auto layout = Layout(Params(240, 320, c.mode, kZoomFitPage, c.page));
      EXPECT_EQ(layout->first_page, c.first) << c.mode << " " << c.page;
      EXPECT_EQ(layout->columns, c.columns) << c.mode << " " << c.page;
      EXPECT_EQ(layout->rows, c.rows) << c.mode << " " << c.page;
    }
  });
}

TEST_F(ComputeLayoutTest, TheCoverPageStandsAloneRightOfAnEmptyCell) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(5));
    const auto layout = Layout(Params(480, 320, kLayoutFacingCover));
    EXPECT_EQ(layout->first_page, -1);
    EXPECT_EQ(layout->first_visible_page, 0);
    EXPECT_EQ(layout->last_visible_page, 0);
    // Page 0 sits against the gutter, in the right half.
    EXPECT_GT(layout->PageRect(0).x0, (layout->view_rect.x0 + layout->view_rect.x1) / 2);
  });
}

TEST_F(ComputeLayoutTest, OnePageDocumentsInFacingModesAreOneColumn) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(1));
    for (int32_t mode : {kLayoutFacing, kLayoutFacingCover}) {
      const auto layout = Layout(Params(240, 320, mode));
      EXPECT_EQ(layout->columns, 1) << mode;
      EXPECT_EQ(layout->first_page, 0) << mode;
    }
  });
}

// A cell widens around a page that is narrower than the view by exactly the change: the view
// then shows the whole width of the cell and needs no horizontal bar.
TEST_F(ComputeLayoutTest, ANarrowPageIsCentredAndTheViewIsAsWideAsItsCell) {
  RunInEngine(ctx(), [&] {
    Open({{"[0 0 200 500]"}});
    ViewParams params = Params(240, 320, kLayoutSinglePage, kZoomExplicit);
    params.explicit_scale = kFixedOne / 2;
    const auto layout = Layout(params);
    EXPECT_FALSE(layout->horizontal_bar_shown);
    EXPECT_EQ(layout->extent.x1 - layout->extent.x0, 240);
    EXPECT_EQ(layout->view_rect.x0, layout->extent.x0);
    EXPECT_EQ(layout->view_rect.x1, layout->extent.x1);
    EXPECT_EQ(layout->CellRectOfPage(0).x1 - layout->CellRectOfPage(0).x0, 240);
    const WideRect page = PageInWindow(*layout, 0);
    EXPECT_EQ(page.x1 - page.x0, 100);
    EXPECT_EQ(page.x0, 70);
  });
}

TEST_F(ComputeLayoutTest, AContinuousDocumentAtItsEndShowsTheBottomOfTheExtent) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(100));
    const auto layout = Layout(Params(240, 320, kLayoutContinuous, kZoomFitWidth, 99));
    EXPECT_EQ(layout->view_rect.y1, layout->extent.y1);
    EXPECT_EQ(layout->slot_range.y1, 100);
    EXPECT_EQ(layout->last_visible_page, 99);
    EXPECT_TRUE(layout->vertical_bar_shown);
    // Only the pages near the view are laid out.
    EXPECT_LE(layout->slots.Size(), 4u);
  });
}

TEST_F(ComputeLayoutTest, AContinuousLayoutShowsItsVerticalBarOnlyWhenTaller) {
  RunInEngine(ctx(), [&] {
    Open({{"[0 0 612 100]"}, {"[0 0 612 100]"}});
    const auto fits = Layout(Params(240, 320, kLayoutContinuous, kZoomFitWidth));
    EXPECT_FALSE(fits->vertical_bar_shown);
    EXPECT_EQ(fits->SlotOfPage(0).width, 227);

    Open(LetterPages(3));
    const auto taller = Layout(Params(240, 320, kLayoutContinuous, kZoomFitWidth));
    EXPECT_TRUE(taller->vertical_bar_shown);
    // The usable width lost the bar's 10 pixels.
    EXPECT_EQ(taller->SlotOfPage(0).width, 217);
    EXPECT_EQ(taller->view_rect.x1 - taller->view_rect.x0, 230);
  });
}

// A position's page point far beyond its page (a destination's left of 30,000 at 1,000 %)
// puts the view at the page's far edge, where a point at the page's edge puts it.
TEST_F(ComputeLayoutTest, APagePointFarOffThePageStopsAtItsEdge) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(1));
    ViewParams params = Params(240, 320, kLayoutSinglePage, kZoomExplicit);
    params.explicit_scale = 10 * kFixedOne;
    params.position.kind = ViewPosition::kPagePoint;
    params.position.y = Pt(792);
    params.position.x = Pt(612);
    const auto at_edge = Layout(params);
    params.position.x = Pt(30000);
    const auto far_off = Layout(params);
    EXPECT_EQ(far_off->view_rect, at_edge->view_rect);
    EXPECT_EQ(far_off->view_rect.x1, far_off->PageRect(0).x1 + 6);
  });
}

// A narrow first page, which the window overhangs, with wider pages below it: laying out
// their rows widens the column after the view was placed against the narrow one. The view is
// placed again on the widened column, so in the continuous and reflow views it stays inside
// the extent and (where a plain page follows the window) every page inside the laid-out area.
TEST_F(ComputeLayoutTest, RowsBelowANarrowPageThatWidenItsColumnKeepTheViewInside) {
  RunInEngine(ctx(), [&] {
    std::vector<TestPage> pages(10, TestPage{"[0 0 244 100]"});
    pages[0].media_box = "[0 0 20 100]";
    Open(pages);
    for (const int32_t mode : {kLayoutReflowContinuous, kLayoutReflowScreensContinuous,
                               kLayoutContinuous}) {
      ViewParams params = Params(240, 320, mode, kZoomExplicit);
      params.explicit_scale = kFixedOne;
      // The window's top a little way down the first page.
      params.position.window_y = -20;
      const auto layout = Layout(params);
      EXPECT_TRUE(RectContainsRect64(layout->extent, layout->view_rect)) << mode;
      const WideRect laid_out{layout->visible_start_x, layout->visible_start_y,
                              layout->visible_end_x, layout->visible_end_y};
      // The narrow page and a wide one below it are laid out.
      ASSERT_EQ(layout->slot_range.y0, 0) << mode;
      ASSERT_GE(layout->slot_range.y1, 2) << mode;
      for (int32_t page = 0; page < layout->slot_range.y1; ++page)
        EXPECT_TRUE(RectContainsRect64(laid_out, layout->PageRect(page))) << mode << " " << page;
    }
  });
}

TEST_F(ComputeLayoutTest, EveryRotationKeepsThePageInsideItsCellAndTheViewInsideTheExtent) {
  RunInEngine(ctx(), [&] {
    Open({{"[10 20 310 820]", 0}, {"[0 0 400 200]", 90}, {"[0 0 400 200]", 270}});
    for (int32_t view_rotation : {0, 90, 180, 270}) {
      table().view_rotation = view_rotation;
      for (int32_t page = 0; page < 3; ++page) {
        const auto layout = Layout(Params(240, 320, kLayoutSinglePage, kZoomFitPage, page));
        const PageSlot& slot = layout->SlotOfPage(page);
        const PageGeometry g = table().GetPageGeometry(page, false);
        const FixedRect pixels =
            TransformRectBounds(FixedRect{g.x0, g.y0, g.x1, g.y1}, slot.matrix);
        EXPECT_GE(pixels.x0, -kFixedOne) << view_rotation << " " << page;
        EXPECT_GE(pixels.y0, -kFixedOne) << view_rotation << " " << page;
        EXPECT_LE(pixels.x1, (slot.width + 1) << 16) << view_rotation << " " << page;
        EXPECT_LE(pixels.y1, (slot.height + 1) << 16) << view_rotation << " " << page;
        EXPECT_TRUE(RectContainsRect64(layout->extent, layout->view_rect));
        EXPECT_TRUE(RectContainsRect64(layout->CellRectOfPage(page), layout->PageRect(page)));
      }
    }
  });
}

TEST_F(ComputeLayoutTest, TurnedPagesSwapTheirSlotsSides) {
  RunInEngine(ctx(), [&] {
    Open({{"[0 0 400 200]", 90}});
    ViewParams params = Params(640, 640, kLayoutSinglePage, kZoomExplicit);
    params.explicit_scale = kFixedOne / 2;
    const auto layout = Layout(params);
    EXPECT_EQ(layout->SlotOfPage(0).width, 100);
    EXPECT_EQ(layout->SlotOfPage(0).height, 200);
    // Turned clockwise: the page's bottom-left corner is the slot's top-left.
    const FixedPoint corner = TransformPoint(layout->SlotOfPage(0).matrix, {0, 0});
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
  });
}

TEST_F(ComputeLayoutTest, EstimatedPagesGiveProvisionalSlotsUntilLoaded) {
  RunInEngine(ctx(), [&] {
    Open({{"[0 0 300 400]"}, {"[0 0 300 400]"}});
    const auto estimated = Layout(Params(240, 320), false);
    EXPECT_TRUE(estimated->SlotOfPage(0).provisional);
    EXPECT_EQ(estimated->SlotOfPage(0).geometry.x1, Pt(612));
    const auto loaded = Layout(Params(240, 320), true);
    EXPECT_FALSE(loaded->SlotOfPage(0).provisional);
    EXPECT_EQ(loaded->SlotOfPage(0).geometry.x1, Pt(300));
  });
}

TEST_F(ComputeLayoutTest, ADocumentOfTwoBillionPagesLaysOutOnlyWhatTheWindowShows) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(1), INT32_MAX);
    for (int32_t page : {0, 1000, INT32_MAX - 1, INT32_MAX}) {
      for (int32_t mode : {kLayoutContinuous, kLayoutFacing, kLayoutFacingCover}) {
        const auto layout = Layout(Params(240, 320, mode, kZoomFitWidth, page), false);
        EXPECT_LE(layout->slots.Size(), 8u) << page << " " << mode;
        EXPECT_TRUE(RectContainsRect64(layout->extent, layout->view_rect));
        EXPECT_GE(layout->current_page, 0);
        EXPECT_LT(layout->current_page, INT32_MAX);
      }
    }
  });
}

TEST_F(ComputeLayoutTest, UsableViewSizeLeavesOutShownBarsAndGapsDependOnTheMode) {
  RunInEngine(ctx(), [&] {
    PageLayout layout(ctx(), Params(240, 320), 1);
    layout.params.horizontal_bar_height = 12;
    layout.params.vertical_bar_width = 14;
    layout.vertical_bar_shown = true;
    EXPECT_EQ(UsableViewSize(layout), (PixelSize{226, 320}));
    layout.params.vertical_bar_mode = kBarNever;
    EXPECT_EQ(UsableViewSize(layout), (PixelSize{240, 320}));
    EXPECT_EQ(ClientSizeLessBars(layout), (PixelSize{240, 308}));
    EXPECT_EQ(LayoutGaps(layout, 2), 18);
    layout.params.layout_mode = kLayoutReflowPage;
    EXPECT_EQ(LayoutGaps(layout, 2), 12);
  });
}

}  // namespace
}  // namespace scryva::testing
