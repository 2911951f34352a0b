// The questions asked of a computed layout: columns and rows at a coordinate, the page that
// represents an area, points between window, layout and page, the view's estimated extent, what
// rendering and painting need of a slot, and whether the page commands lead anywhere.

#include "viewer/layout/page_layout.h"

#include <gtest/gtest.h>

#include "tests/viewer/layout/layout_test_document.h"
#include "viewer/layout/render_key.h"
#include "viewer/layout/view_layout.h"

namespace scryva::testing {
namespace {

using LayoutQueriesTest = LayoutTest;

// A layout record of `rows` rows of which rows [4, 6) are laid out from y = 4,000, each 100
// high, in an extent of `bottom` pixels.
void FillRows(PageLayout& layout, int32_t rows, int64_t bottom) {
  layout.columns = 1;
  layout.rows = rows;
  layout.slot_range = {0, 4, 1, 6};
  layout.visible_start_x = 0;
  layout.visible_end_x = 200;
  layout.column_ends.PushBack(200);
  layout.visible_start_y = 4000;
  layout.row_ends.PushBack(4100);
  layout.row_ends.PushBack(4200);
  layout.visible_end_y = 4200;
  layout.extent = {0, 0, 200, bottom};
  layout.slots.Resize(2);
}

TEST_F(LayoutQueriesTest, RowsOutsideTheLaidOutOnesAreTakenAsEvenlySpaced) {
  RunInEngine(ctx(), [&] {
    PageLayout layout(ctx(), Params(200, 300), 100);
    FillRows(layout, 100, 100000);
    const struct {
      int64_t y;
      int32_t row;
    } cases[] = {
        {0, 0},       {999, 0},     {1000, 1},    {3999, 3},   {4000, 4},
        {4099, 4},    {4100, 5},    {4199, 5},    {-50, 0},    {4200, 6},
        {100000, 99}, {1 << 30, 99}, {52100, 53},
    };
    for (const auto& c : cases) EXPECT_EQ(layout.LayoutRowAt(c.y), c.row) << c.y;
    // Starts: exact inside, interpolated outside, the extent's ends at the grid's ends.
    EXPECT_EQ(layout.RowStart(0), 0);
    EXPECT_EQ(layout.RowStart(2), 2000);
    EXPECT_EQ(layout.RowStart(5), 4100);
    EXPECT_EQ(layout.RowStart(6), 4200);
    EXPECT_EQ(layout.RowStart(100), 100000);
  });
}

TEST_F(LayoutQueriesTest, TheExtentBeyondTheLaidOutColumnsFollowsTheScrollFractions) {
  RunInEngine(ctx(), [&] {
    PageLayout layout(ctx(), Params(200, 300), 100);
    layout.rows = 1;
    // Three columns of 100 pixels laid out, a view of 200 in them.
    layout.visible_start_x = 1000;
    layout.visible_end_x = 1300;
    const FractionPair quarter{kFixedOne / 4, kFixedOne / 2};
    const struct {
      const char* name;
      int32_t hidden_left, hidden_right;
      int64_t view_left;
      std::optional<FractionPair> fractions;
      int64_t left, right;  // the estimates
    } cases[] = {
        // A quarter before the view and half after it, a view long: 200 and 400 with the
        // view, less the laid-out 100 between the view and the right side.
        {"quarter", 4, 3, 1000, quarter, 200, 300},
        // The laid-out part before the view counts toward the quarter.
        {"laid_out_before", 4, 3, 1100, quarter, 100, 400},
        // 50 hidden columns are at least 250: the right side grows (550 in all) so that what
        // lies before the view is still a quarter of the whole.
        {"smallest_cells", 50, 3, 1000, quarter, 250, 450},
        // Every column right of the view laid out (100): the left side is a quarter of all.
        {"nothing_hidden_right", 4, 0, 1000, quarter, 100, 0},
        // Without fractions: three laid-out columns of 300 pixels make 100 a column.
        {"average", 4, 3, 1000, std::nullopt, 400, 300},
        // A thumb at the very start leaves only the smallest cells before the view.
        {"at_start", 4, 3, 1000, FractionPair{0, kFixedOne / 2}, 20, 100},
        // Nothing before the view: the thumb is at the top, whatever follows.
        {"nothing_hidden_left", 0, 3, 1000, quarter, 0, 300},
        // Some laid out before it: the right side gives the view its place (100 is a quarter
        // of 100 + 200 + 100).
        {"laid_out_left_only", 0, 3, 1100, quarter, 0, 100},
    };
    for (const auto& c : cases) {
      layout.columns = c.hidden_left + 3 + c.hidden_right;
      layout.slot_range = {c.hidden_left, 0, c.hidden_left + 3, 1};
      layout.view_rect = {c.view_left, 0, c.view_left + 200, 300};
      layout.params.position.horizontal_fractions = c.fractions;
      layout.EstimateExtentLeft();
      layout.EstimateExtentRight();
      EXPECT_EQ(1000 - layout.extent.x0, c.left) << c.name;
      EXPECT_EQ(layout.extent.x1 - 1300, c.right) << c.name;
    }
  });
}

TEST_F(LayoutQueriesTest, TheWiderPageRepresentsAnAreaEvenWhenANarrowerOneCoversMore) {
  RunInEngine(ctx(), [&] {
    Open({{"[0 0 100 600]"}, {"[0 0 600 100]"}});
    ViewParams params = Params(400, 500, kLayoutContinuous, kZoomExplicit);
    params.explicit_scale = kFixedOne / 2;
    const auto layout = Layout(params);
    const WideRect narrow = layout->PageRect(0);
    const WideRect wide = layout->PageRect(1);
    // Most of the narrow page and a sliver of the wide one.
    const WideRect area{wide.x0, narrow.y0, wide.x1, wide.y0 + 2};
    EXPECT_EQ(layout->ReferencePage(area), 1);
    EXPECT_EQ(layout->ReferencePage(narrow), 0);
  });
}

TEST_F(LayoutQueriesTest, APointBelowTheLastRowMapsBelowItsPage) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(3));
    ViewParams params = Params(400, 1200, kLayoutContinuous, kZoomExplicit);
    params.explicit_scale = kFixedOne / 4;
    const auto layout = Layout(params);
    ASSERT_EQ(layout->slot_range.y1, 3);
    int32_t page = -1;
    FixedPoint point;
    layout->ClampPointToSlots({layout->PageRect(2).x0 + 10, layout->extent.y1 + 500}, page, point);
    EXPECT_EQ(page, 2);
    EXPECT_LT(point.y, 0);
    EXPECT_NEAR(point.x, Pt(40), Pt(1));
    // A point on a page maps to that page's point.
    const WideRect second = layout->PageRect(1);
    layout->ClampPointToSlots({second.x0 + 51, second.y1 - 50}, page, point);
    EXPECT_EQ(page, 1);
    EXPECT_NEAR(point.x, Pt(204), Pt(2));
    EXPECT_NEAR(point.y, Pt(200), Pt(2));
    EXPECT_EQ(layout->PagePointToLayout(1, {Pt(204), Pt(200)}).x, second.x0 + 51);
  });
}

TEST_F(LayoutQueriesTest, PointsGoBetweenWindowLayoutAndPageUnderEveryRotation) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(2));
    for (int32_t rotation : {0, 90, 180, 270}) {
      ViewParams params = Params(300, 200, kLayoutContinuous, kZoomExplicit);
      params.explicit_scale = kFixedOne / 2;
      params.layout_rotation = rotation;
      const auto layout = Layout(params);
      EXPECT_EQ(layout->view_transform.angle, rotation);
      // The window keeps its own orientation.
      const PixelSize size = layout->PixelExtent();
      EXPECT_EQ(rotation % 180 == 0 ? size.width : size.height,
                layout->view_rect.x1 - layout->view_rect.x0)
          << rotation;
      for (const PixelPoint window : {PixelPoint{0, 0}, PixelPoint{17, 33}, PixelPoint{250, 150}}) {
        const WidePoint at = layout->WindowPointToLayout(window);
        EXPECT_EQ(layout->LayoutPointToWindow(at), window) << rotation;
        EXPECT_TRUE(layout->view_rect.x0 <= at.x && at.x <= layout->view_rect.x1) << rotation;
      }
      const WideRect whole = layout->view_rect;
      const IntRect in_window = layout->ViewRectToWindow(layout->view_transform.MapRect(whole));
      EXPECT_EQ(in_window.x0, 0);
      EXPECT_EQ(in_window.y0, 0);
      EXPECT_EQ(in_window.x1, layout->PixelExtent().width);
      EXPECT_EQ(in_window.y1, layout->PixelExtent().height);
    }
  });
}

TEST_F(LayoutQueriesTest, TheViewTransformAndTurnsInAnExtentGoBothWays) {
  const WideRect r{-5, 10, 300, 400};
  for (int32_t angle : {0, 90, 180, 270}) {
    const ViewTransform t = ViewTransform::ForRect(angle, r);
    const WideRect mapped = t.MapRect(r);
    EXPECT_EQ(mapped.x0, 0) << angle;
    EXPECT_EQ(mapped.y0, 0) << angle;
    EXPECT_EQ(t.UnmapRect(mapped), r) << angle;
    const WidePoint p{7, 390};
    EXPECT_EQ(t.UnmapPoint(t.MapPoint(p)), p) << angle;
  }
  const WidePoint p{3, 5};
  EXPECT_EQ(RotatePointInExtent(p, 90, 100, 200), (WidePoint{95, 3}));
  EXPECT_EQ(RotatePointInExtent(RotatePointInExtent(p, 90, 100, 200), 270, 200, 100), p);
  EXPECT_EQ(RotatePointInExtent(p, 180, 100, 200), (WidePoint{97, 195}));
}

TEST_F(LayoutQueriesTest, TheVisibleSlotPartReachesIntoTheLookAheadMargins) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(10));
    ViewParams params = Params(300, 200, kLayoutContinuous, kZoomExplicit);
    params.explicit_scale = kFixedOne / 4;
    const auto layout = Layout(params);
    const WideRect first = layout->PageRect(0);
    const IntRect part = layout->VisibleSlotPart(0, nullptr);
    EXPECT_EQ(part.x0, 0);
    EXPECT_EQ(part.y0, 0);
    EXPECT_EQ(part.y1, layout->view_rect.y1 - first.y0);
    // The page ends below the view; a bottom margin of 100 reaches its end.
    ASSERT_GT(first.y1, layout->view_rect.y1);
    ASSERT_LE(first.y1, layout->view_rect.y1 + 100);
    const LookAheadMargins margins{0, 0, 0, 100};
    EXPECT_EQ(layout->VisibleSlotPart(0, &margins).y1, layout->SlotOfPage(0).height);
    // Page 5 is not laid out.
    EXPECT_EQ(layout->VisibleSlotPart(5, &margins), (IntRect{}));
    EXPECT_TRUE(layout->IsSlotExact(0));
  });
}

TEST_F(LayoutQueriesTest, APageScrolledOutOfTheWindowHasNoRectangleThere) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(10));
    ViewLayout view(ctx(), Params(300, 200, kLayoutContinuous, kZoomExplicit), table().PageCount());
    view.params.explicit_scale = kFixedOne / 8;
    ASSERT_TRUE(view.UpdateLayout(table(), nullptr, true));
    const PageLayout& layout = view.layout;
    const std::optional<RenderKey> key = ComputeRenderKey(layout, 0);
    ASSERT_TRUE(key);
    const IntRect box{0, 0, 40, 40};
    const IntRect shown = PageRectToWindow(layout, 0, *key, box);
    EXPECT_EQ(shown.x1 - shown.x0, 40);
    // Half the scale: the same orientation, so the rectangle is scaled into the window.
    RenderKey half = *key;
    half.matrix.a *= 2;
    half.matrix.d *= 2;
    const IntRect scaled = PageRectToWindow(layout, 0, half, box);
    EXPECT_NEAR(scaled.x1 - scaled.x0, 20, 1);
    // Another orientation cannot be shown.
    RenderKey turned = *key;
    turned.matrix = RotateMatrixAfter(90, key->matrix);
    EXPECT_EQ(PageRectToWindow(layout, 0, turned, box), (IntRect{}));
    // Page 2 is laid out below the view but outside the window.
    ASSERT_TRUE(layout.IsPageVisible(1));
    const std::optional<RenderKey> below = ComputeRenderKey(layout, 1);
    ASSERT_TRUE(below);
    const IntRect far_below{0, 95, 40, 99};
    EXPECT_EQ(PageRectToWindow(layout, 1, *below, far_below), (IntRect{}));
    EXPECT_FALSE(ComputeRenderKey(layout, 7));
  });
}

TEST_F(LayoutQueriesTest, RenderKeysCompareByPlacementMatrixAndBox) {
  RenderKey a;
  a.matrix = {kFixedOne, 0, 0, -kFixedOne, 0, Pt(10)};
  a.box = {0, 0, 10, 10};
  RenderKey b = a;
  b.scale = 99;
  EXPECT_TRUE(RenderKeyEqual(a, b));
  b.matrix.a = 2 * kFixedOne;
  EXPECT_FALSE(RenderKeyEqual(a, b));
  EXPECT_TRUE(RenderKeySameOrientation(a, b));
  b.matrix.d = kFixedOne;
  EXPECT_FALSE(RenderKeySameOrientation(a, b));
  EXPECT_FALSE(RenderKeyPlacementDiffers(a, b));
  b.placement = ReflowPlacement{3, Pt(200), 0, 0, 0, 0};
  EXPECT_TRUE(RenderKeyPlacementDiffers(a, b));
  a.placement = b.placement;
  EXPECT_FALSE(RenderKeyPlacementDiffers(a, b));
  a.placement->reflow_height = 1;
  EXPECT_TRUE(RenderKeyPlacementDiffers(a, b));
}

TEST_F(LayoutQueriesTest, NextAndPreviousPageFollowTheModeAndWhatFits) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(4));
    const struct {
      int32_t mode;
      int32_t zoom_percent;  // 0: fit page
      int32_t page;
      bool previous;
      bool next;
    } cases[] = {
        {kLayoutSinglePage, 0, 0, false, true},
        {kLayoutSinglePage, 0, 3, true, false},
        {kLayoutContinuous, 0, 2, true, true},
        {kLayoutContinuous, 0, 3, true, false},
        {kLayoutFacing, 0, 0, false, true},
        {kLayoutFacing, 0, 2, true, false},
        // Zoomed in on the last spread's left page: its right page is still to come.
        {kLayoutFacing, 200, 2, true, true},
        // Zoomed in on the first spread's left page: nothing before it.
        {kLayoutFacing, 200, 0, false, true},
    };
    for (const auto& c : cases) {
      const int32_t zoom = c.zoom_percent == 0 ? kZoomFitPage : kZoomExplicit;
      ViewParams params = Params(240, 320, c.mode, zoom, c.page);
      params.explicit_scale = c.zoom_percent * kFixedOne / 100;
      const auto layout = Layout(params);
      EXPECT_EQ(CanGoToPreviousPage(*layout), c.previous) << c.mode << " " << c.page;
      EXPECT_EQ(CanGoToNextPage(*layout), c.next) << c.mode << " " << c.page;
    }
  });
}

TEST_F(LayoutQueriesTest, TheCurrentPageIsTheOneShowingMostAndTheFirstOnATie) {
  RunInEngine(ctx(), [&] {
    Open(LetterPages(4));
    ViewParams params = Params(630, 480, kLayoutFacing, kZoomExplicit, 2);
    params.explicit_scale = kFixedOne / 2;
    const auto layout = Layout(params);
    EXPECT_EQ(layout->first_visible_page, 2);
    EXPECT_EQ(layout->last_visible_page, 3);
    EXPECT_EQ(layout->current_page, 2);
    EXPECT_EQ(layout->top_page, 2);
  });
}

}  // namespace
}  // namespace scryva::testing
