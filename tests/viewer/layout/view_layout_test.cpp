// Keeping a view's layout up to date: the quick path for moves, full relayouts for everything
// else and for estimates that turn exact, and reflowed pages through a double of the reflow.

#include "viewer/layout/view_layout.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/viewer/layout/layout_test_document.h"

namespace scryva::testing {
namespace {

using ViewLayoutTest = LayoutTest;

TEST_F(ViewLayoutTest, ASmallScrollKeepsTheSlotsAndMovesOnlyTheView) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(20));
    ViewLayout view(ctx(), Params(240, 320, kLayoutContinuous, kZoomFitWidth, 5),
                    table().PageCount());
    ASSERT_TRUE(view.UpdateLayout(table(), nullptr, true));
    const PageSlot* slots = view.layout.slots.Data();
    const WideRect before = view.layout.view_rect;

    view.params.position.y += Pt(30);
    view.layout_dirty = true;
    view.params_changed = false;
    ASSERT_TRUE(view.UpdateLayout(table(), nullptr, false));
    EXPECT_EQ(view.layout.slots.Data(), slots);
    EXPECT_EQ(view.layout.view_rect.y0, before.y0 + 30);
    EXPECT_EQ(view.layout.view_rect.x0, before.x0);
    EXPECT_EQ(view.layout.params.position.y, view.params.position.y);

    // A change of zoom cannot take the quick path.
    view.params.zoom_mode = kZoomFitPage;
    view.layout_dirty = true;
    ASSERT_TRUE(view.UpdateLayout(table(), nullptr, false));
    EXPECT_NE(view.layout.slots.Data(), slots);
    // Nothing dirty, nothing to do.
    EXPECT_FALSE(view.UpdateLayout(table(), nullptr, false));
  });
}

TEST_F(ViewLayoutTest, AMoveBeyondTheLaidOutPagesLaysOutAgain) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(20));
    ViewParams params = Params(240, 320, kLayoutContinuous, kZoomFitWidth, 5);
    auto layout = Layout(params);
    params.position.y += Pt(20);
    EXPECT_TRUE(TryMoveView(params, *layout));
    params.position.y += Pt(2000);
    EXPECT_FALSE(TryMoveView(params, *layout));
    params.position.page = 6;
    EXPECT_FALSE(TryMoveView(params, *layout));
  });
}

TEST_F(ViewLayoutTest, ARefreshLoadsEstimatedPagesAndLaysOutWithTheirExactShape) {
  RunInEngine(ctx(), [&] {
    Open({{"[0 0 300 400]"}, {"[0 0 300 400]"}});
    ViewLayout view(ctx(), Params(240, 320), table().PageCount());
    ASSERT_TRUE(view.UpdateLayout(table(), nullptr, false));
    EXPECT_TRUE(view.layout.SlotOfPage(0).provisional);
    EXPECT_EQ(view.layout.SlotOfPage(0).geometry.x1, Pt(612));
    // A refresh finds the provisional slot and lays out in full with the page's real size.
    ASSERT_TRUE(view.UpdateLayout(table(), nullptr, true));
    EXPECT_FALSE(view.layout.SlotOfPage(0).provisional);
    EXPECT_EQ(view.layout.SlotOfPage(0).geometry.x1, Pt(300));
    EXPECT_FALSE(view.UpdateLayout(table(), nullptr, true));
  });
}

TEST_F(ViewLayoutTest, AReflowedPageOfUnknownHeightReachesPastTheView) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(3));
    ReflowDouble reflow;
    const auto layout = Layout(Params(240, 320, kLayoutReflowContinuous), true, &reflow);
    const PageSlot& slot = layout->SlotOfPage(0);
    ASSERT_TRUE(slot.placement);
    EXPECT_TRUE(slot.provisional);
    EXPECT_GT(slot.height, layout->view_rect.y1 - layout->view_rect.y0);
    // The window less the vertical bar the tall slot needs, and 3 pixels on each side.
    EXPECT_EQ(slot.width, 224);
    EXPECT_EQ(slot.placement->reflow_width, layout->reflow_width);
    EXPECT_EQ(slot.placement->reflow_height, 0);
    EXPECT_EQ(layout->SlotPlacement(0), slot.placement);
  });
}

TEST_F(ViewLayoutTest, AKnownReflowedHeightMakesTheSlotExactAndItsPixelsFollowTheScale) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(3));
    ReflowDouble reflow;
    for (int32_t page = 0; page < 3; ++page) reflow.heights[page] = Pt(500);
    const auto layout = Layout(Params(240, 320, kLayoutReflowContinuous), true, &reflow);
    const PageSlot& slot = layout->SlotOfPage(0);
    ASSERT_TRUE(slot.placement);
    EXPECT_FALSE(slot.provisional);
    EXPECT_TRUE(layout->IsReflowedSlot(0));
    bool unknown = false;
    EXPECT_EQ(slot.height, layout->PixelHeight(Pt(500), unknown));
    EXPECT_FALSE(unknown);
    // The reflowed page turning out as tall as its slot makes nothing move; a different
    // height asks for a relayout.
    EXPECT_FALSE(layout->ReflowHeightChanged(*slot.placement, Pt(500)));
    EXPECT_TRUE(layout->ReflowHeightChanged(*slot.placement, Pt(900)));
    ReflowPlacement other = *slot.placement;
    other.reflow_width += 1;
    EXPECT_FALSE(layout->ReflowHeightChanged(other, Pt(900)));
  });
}

TEST_F(ViewLayoutTest, AnEstimatedReflowedHeightThatTurnsOutRightMakesTheSlotExact) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(1));
    ReflowDouble reflow;
    const auto layout = Layout(Params(240, 320, kLayoutReflowPage), true, &reflow);
    PageSlot& slot = layout->SlotAt(0, 0);
    ASSERT_TRUE(slot.provisional);
    bool unknown = false;
    // A height whose pixels equal the slot's.
    const Fixed points = FixedDiv64(int64_t{slot.height} << 16, layout->scale);
    ASSERT_EQ(layout->PixelHeight(points, unknown), slot.height);
    EXPECT_FALSE(layout->ReflowHeightChanged(*slot.placement, points));
    EXPECT_FALSE(slot.provisional);
  });
}

TEST_F(ViewLayoutTest, APageThatCannotBeReflowedIsShownPlainAndNeverAskedAgain) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(3));
    ReflowDouble reflow;
    reflow.heights[0] = Pt(300);
    reflow.heights[2] = Pt(300);
    reflow.not_reflowable[1] = true;
    ViewParams params = Params(240, 320, kLayoutReflowContinuous, kZoomFitWidth, 1);
    const auto first = Layout(params, true, &reflow);
    EXPECT_FALSE(first->SlotOfPage(1).placement);
    EXPECT_FALSE(table().IsPageReflowable(1));
    EXPECT_EQ(reflow.height_questions[1], 1);
    // Shown within the view's width.
    const WideRect page = first->PageRect(1);
    EXPECT_GE(page.x0, first->view_rect.x0);
    EXPECT_LE(page.x1, first->view_rect.x1);

    const auto second = Layout(params, true, &reflow);
    EXPECT_FALSE(second->SlotOfPage(1).placement);
    EXPECT_EQ(reflow.height_questions[1], 1);
  });
}

// The reflow reads every page upright in its own column, so the page shown does not turn the
// view: a reflow mode keeps the layout's rotation as the page modes do, and reflows its pages
// for it.
TEST_F(ViewLayoutTest, TheReflowModesKeepTheLayoutsRotation) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(2));
    ReflowDouble reflow;
    for (const int32_t rotation : {0, 90}) {
      ViewParams params = Params(240, 320, kLayoutReflowContinuous);
      params.layout_rotation = rotation;
      ViewLayout view(ctx(), params, table().PageCount());
      view.layout.params.layout_rotation = rotation;
      for (const int32_t page : {0, 1}) {
        view.params.position.page = page;
        view.layout_dirty = true;
        view.params_changed = true;
        ASSERT_TRUE(view.UpdateLayout(table(), &reflow, true));
        EXPECT_EQ(view.layout.view_transform.angle, rotation) << page;
        EXPECT_EQ(reflow.last_placement.layout_rotation, rotation) << page;
      }
    }
  });
}

// A window narrower than the reflow's margins still reflows into a column of a few pixels.
TEST_F(ViewLayoutTest, ATinyWindowStillGivesAPositiveReflowWidth) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(1));
    ReflowDouble reflow;
    reflow.heights[0] = Pt(100);
    for (int32_t width : {0, 3, 5, 6, 11}) {
      const auto layout = Layout(Params(width, 4, kLayoutReflowScreens), true, &reflow);
      EXPECT_GT(layout->reflow_width, 0) << width;
      EXPECT_GT(layout->reflow_height, 0) << width;
      EXPECT_EQ(reflow.last_placement.reflow_height, layout->reflow_height);
      // The column, wider than the window, stays in its cell.
      EXPECT_TRUE(RectContainsRect64(layout->CellRectOfPage(0), layout->PageRect(0))) << width;
    }
  });
}

TEST_F(ViewLayoutTest, WithoutAReflowSourceTheReflowModesShowPlainPages) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(2));
    const auto layout = Layout(Params(240, 320, kLayoutReflowContinuous));
    EXPECT_FALSE(layout->SlotOfPage(0).placement);
    EXPECT_TRUE(table().IsPageReflowable(0));
    // A plain page among reflowed ones sits at the top of its cell.
    EXPECT_EQ(layout->PageRect(0).y0, layout->CellRectOfPage(0).y0);
  });
}

// Reflowed pages are read from the window's top: every page, the last one too, can stand
// there; the current page is the one that fills most of the window.
TEST_F(ViewLayoutTest, EveryReflowedPageCanStandAtTheTopAndTheFullestIsTheCurrentOne) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(12));
    ReflowDouble reflow;
    // Short pages, several to a window, the one after the page asked for the tallest.
    for (int32_t page = 0; page < 12; ++page) reflow.heights[page] = Pt(page % 4 == 2 ? 200 : 60);
    // Below page 1 the taller page 2 shows whole; page 11 is the last.
    const std::pair<int32_t, int32_t> tops[] = {{1, 2}, {11, 11}};
    for (const auto& [page, current] : tops) {
      ViewParams params = Params(240, 320, kLayoutReflowContinuous, kZoomExplicit, page);
      params.position.window_x = 0;
      params.position.window_y = 0;
      const auto layout = Layout(params, true, &reflow);
      ASSERT_TRUE(layout->IsReflowedSlot(page)) << page;
      // The page's top margin, and nothing of the page before it, above the page.
      EXPECT_EQ(layout->PageRect(page).y0 - layout->view_rect.y0,
                layout->PageSlotOrigin(page).y) << page;
      EXPECT_EQ(layout->first_visible_page, page);
      EXPECT_EQ(layout->current_page, current);
      // The pages above it make the bar, and the page keeps beside it.
      EXPECT_TRUE(layout->vertical_bar_shown) << page;
      EXPECT_LE(layout->PageRect(page).x1, layout->view_rect.x1) << page;
      EXPECT_EQ(layout->view_rect.x1 - layout->view_rect.x0, 230) << page;
    }
  });
}

}  // namespace
}  // namespace scryva::testing
