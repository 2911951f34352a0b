// Zoom, rotation and layout mode on a real document view: the zoom limits, the page point at
// the window centre kept through zooms and quarter turns on pages of mixed sizes and
// rotations, a position made at a page point that leaves the view in place, zooming to a
// rectangle (degenerate, and on a window wide enough to overflow a
// 32-bit product), the scale a reflow mode starts at, and the zoom dialog's presets.

#include "viewer/view/view_zoom.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/commands/navigation_dialogs.h"
#include "viewer/layout/compute_layout.h"
#include "viewer/session/host_calls.h"
#include "viewer/view/page_navigation.h"

namespace scryva::testing {
namespace {

class ViewZoomTest : public CommandViewTest {
 protected:
  // Where page n's point shows in the window now.
  PixelPoint Shown(int32_t page, const FixedPoint& point) {
    return Layout().LayoutPointToWindow(Layout().PagePointToLayout(page, point));
  }
  PixelPoint Centre() {
    const PixelSize extent = Layout().PixelExtent();
    return {extent.width / 2, extent.height / 2};
  }
  void ExpectNear(const PixelPoint& a, const PixelPoint& b, int32_t slack) {
    EXPECT_LE(std::abs(a.x - b.x), slack) << a.x << " vs " << b.x;
    EXPECT_LE(std::abs(a.y - b.y), slack) << a.y << " vs " << b.y;
  }
};

TEST_F(ViewZoomTest, ZoomInAndOutStopAtTheirLimits) {
  struct Case {
    Fixed scale;
    bool zoom_in;
    Fixed expected_explicit;  // 0: refused, the parameters stay
    Fixed expected_layout;
  };
  const Case cases[] = {
      {kLargestZoomInScale, true, 0, kLargestZoomInScale},
      {0x9FFFF, true, FixedMul(0x9FFFF, kZoomStep), kLargestScale},
      {5243, false, 4194, kSmallestScale},
      {5242, false, 0, 5242},
      {kFixedOne, true, 81920, 81920},
  };
  for (const Case& c : cases) {
    Show(Pages(2), kLayoutSinglePage, kZoomExplicit, c.scale);
    ASSERT_EQ(Layout().scale, c.scale);
    const ViewParams before = State().view.params;
    Apply(c.zoom_in ? ZoomIn : ZoomOut);
    if (c.expected_explicit == 0) {
      EXPECT_EQ(State().view.params, before) << c.scale;
    } else {
      EXPECT_EQ(State().view.params.explicit_scale, c.expected_explicit) << c.scale;
    }
    EXPECT_EQ(Layout().scale, c.expected_layout) << c.scale;
    Close();
  }
}

TEST_F(ViewZoomTest, ZoomKeepsThePagePointAtTheWindowCentre) {
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, kFixedOne);
  MoveTo(1, 40, 100);
  const ViewPosition kept = CapturePosition(State(), Centre());
  ASSERT_EQ(kept.page, 1);
  Apply(ZoomIn);
  ExpectNear(Shown(1, {kept.x, kept.y}), Centre(), 1);
  Apply(ZoomIn);
  Apply(ZoomOut);
  ExpectNear(Shown(1, {kept.x, kept.y}), Centre(), 2);
}

TEST_F(ViewZoomTest, FourRightTurnsKeepTheCentrePointAndComeBack) {
  // Pages of mixed sizes and rotations, zoomed so that the centre is inside page 1.
  std::vector<TestPage> pages = {{"[0 0 300 400]", 0}, {"[0 0 500 300]", 90},
                                 {"[0 0 300 400]", 180}};
  Show(pages, kLayoutContinuous, kZoomExplicit, 2 * kFixedOne);
  MoveTo(1, 200, 200);
  const ViewPosition kept = CapturePosition(State(), Centre());
  ASSERT_EQ(kept.page, 1);
  for (int turn = 1; turn <= 4; ++turn) {
    Apply(RotateRight);
    EXPECT_EQ(State().Table().view_rotation, (turn * 90) % 360);
    ExpectNear(Shown(1, {kept.x, kept.y}), Centre(), 1);
  }
  Apply(RotateLeft);
  EXPECT_EQ(State().Table().view_rotation, 270);
  ExpectNear(Shown(1, {kept.x, kept.y}), Centre(), 1);
  EXPECT_EQ(view_->swallowed_errors, 0);
}

// The centre on a page below the top one (in a column of equal pages, and under a wider page
// above), where the turned page can scroll to bring it to the centre: the point is kept on the
// page it lies on, which turns with it; taken in the top page's space it lay beyond that
// page's edge and each turn carried the reader a page back.
TEST_F(ViewZoomTest, TurnsKeepACentreBelowTheTopPage) {
  const struct {
    std::vector<TestPage> pages;
    int32_t x, y;  // page 1's point at the window's top-left, in pixels
  } cases[] = {
      {std::vector<TestPage>(6, TestPage{"[0 0 300 400]", 0}), 150, 795},
      {{{"[0 0 300 400]", 0}, {"[0 0 500 300]", 0}, {"[0 0 200 300]", 0}, {"[0 0 300 400]", 0}},
       386, 595},
  };
  for (const auto& c : cases) {
    Show(c.pages, kLayoutContinuous, kZoomExplicit, 2 * kFixedOne);
    MoveTo(1, c.x, c.y);
    int32_t page = -1;
    FixedPoint point;
    Layout().ClampPointToSlots(Layout().WindowPointToLayout(Centre()), page, point);
    ASSERT_GT(page, Layout().first_visible_page) << c.pages.size();
    for (int turn = 1; turn <= 4; ++turn) {
      Apply(RotateRight);
      ExpectNear(Shown(page, point), Centre(), 1);
    }
    Close();
  }
}

// At Fit Width a turned page cannot scroll across, so the point a turn keeps may stand off
// the centre; a zoom that follows keeps what the centre shows, not that point.
TEST_F(ViewZoomTest, AZoomAfterATurnKeepsThePointTheCentreShows) {
  Show(Pages(6), kLayoutContinuous, kZoomFitWidth);
  MoveTo(2, 0, 150);
  Apply(RotateRight);
  int32_t page = -1;
  FixedPoint shown;
  const PixelPoint centre = Centre();
  Layout().ClampPointToSlots(Layout().WindowPointToLayout(centre), page, shown);
  Apply(ZoomIn);
  // Where it was: a scroll bar that comes with the zoom moves the centre itself.
  ExpectNear(Shown(page, shown), centre, 1);
}

TEST_F(ViewZoomTest, APositionMadeAtAPagePointLeavesTheViewWhereItIs) {
  // The point's device place falls within a pixel by each of these fractions; on the upright
  // page and on the quarter-turned one either axis takes them.
  std::vector<TestPage> pages = {{"[0 0 300 400]", 0}, {"[0 0 500 300]", 90}};
  const Fixed fractions[] = {0, 0x4000, 0x8000, 0xC000};
  Show(pages, kLayoutContinuous, kZoomExplicit, kFixedOne);
  for (int32_t page = 0; page < 2; ++page) {
    MoveTo(page, 100, 100);
    for (const Fixed fraction : fractions) {
      const FixedPoint point{150 * kFixedOne + fraction, 200 * kFixedOne + fraction};
      const WideRect before = Layout().view_rect;
      Apply([&](ViewState& state) {
        SetPendingPosition(state, PositionAtPagePoint(state, page, point));
      });
      EXPECT_EQ(Layout().view_rect, before) << "page " << page << ", fraction " << fraction;
    }
  }
}

TEST_F(ViewZoomTest, ADegenerateZoomRectangleZoomsAStepAroundItsCentre) {
  Show(Pages(2), kLayoutSinglePage, kZoomExplicit, kFixedOne);
  MoveTo(0, 20, 40);
  const WidePoint origin = Layout().ViewOriginInWindow();
  const WidePoint centre{origin.x + 100, origin.y + 120};
  const ViewPosition under = CapturePosition(State(), {100, 120});
  Apply([&](ViewState& state) { ZoomToRect(state, {centre.x, centre.y - 50, centre.x, centre.y + 50}); });
  EXPECT_EQ(State().view.params.explicit_scale, 81920);
  const PixelSize client = ClientSizeLessBars(Layout());
  ExpectNear(Shown(0, {under.x, under.y}), {client.width / 2, client.height / 2}, 1);
}

TEST_F(ViewZoomTest, ZoomToRectOnAVeryWideWindowDoesNotWrapThe32BitProduct) {
  // 3,988 client pixels x 10.0 passes 2^31: wrapped, the new scale came out negative and the
  // view fell to its smallest zoom.
  HostCallSetWindowRect(Engine(), Window(), {0, 0, 4000, 300});
  Show(Pages(2), kLayoutSinglePage, kZoomExplicit, kLargestScale);
  ASSERT_EQ(Layout().scale, kLargestScale);
  const WidePoint origin = Layout().ViewOriginInWindow();
  Apply([&](ViewState& state) {
    ZoomToRect(state, {origin.x + 10, origin.y + 10, origin.x + 1010, origin.y + 110});
  });
  const PixelSize client = ClientSizeLessBars(Layout());
  const int64_t expected = std::min<int64_t>(int64_t{client.width} * kLargestScale / 1000,
                                             int64_t{client.height} * kLargestScale / 100);
  EXPECT_EQ(State().view.params.explicit_scale, expected);
  EXPECT_EQ(Layout().scale, kLargestScale);
}

TEST_F(ViewZoomTest, EnteringReflowStartsAtFourFifthsAtLeast) {
  for (const Fixed scale : {kFixedOne / 2, kFixedOne * 3 / 2}) {
    Show(Pages(2), kLayoutSinglePage, kZoomExplicit, scale);
    Apply([](ViewState& state) { SetLayoutMode(state, kLayoutReflowContinuous); });
    EXPECT_EQ(State().view.params.layout_mode, kLayoutReflowContinuous);
    EXPECT_EQ(State().view.params.zoom_mode, kZoomExplicit);
    EXPECT_EQ(State().view.params.explicit_scale, std::max(scale, kSmallestReflowScale));
    Close();
  }
  // Back to pages, and between page modes, the zoom stays as it is.
  Show(Pages(2));
  Apply([](ViewState& state) { SetLayoutMode(state, kLayoutContinuous); });
  EXPECT_EQ(Layout().params.layout_mode, kLayoutContinuous);
  EXPECT_EQ(State().view.params.zoom_mode, kZoomFitPage);
}

TEST_F(ViewZoomTest, FitModesKeepTheCentrePoint) {
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, 2 * kFixedOne);
  MoveTo(1, 150, 300);
  const ViewPosition kept = CapturePosition(State(), Centre());
  Apply([](ViewState& state) { SetZoomMode(state, kZoomFitWidth, 0); });
  EXPECT_EQ(State().view.params.zoom_mode, kZoomFitWidth);
  EXPECT_LT(Layout().scale, 2 * kFixedOne);
  // Fit width leaves no horizontal room to keep the point; vertically it stays at the window
  // point it had (the horizontal bar has gone, so that is no longer the exact centre).
  EXPECT_LE(std::abs(Shown(1, {kept.x, kept.y}).y - kept.window_y), 1);
}

TEST_F(ViewZoomTest, TheZoomDialogStartsAtTheNearestPresetAndTakesOnePercentAtLeast) {
  struct Case {
    Fixed scale;
    int32_t percent;
    int32_t index;
  };
  const Case cases[] = {{kFixedOne, 100, 6},       {19005, 29, 3},  {6554, 10, 0},
                        {0x7FFFFFFF, 32'768, 19}, {-65536, 1, 0},  {kFixedOne * 7, 700, 16}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomPercent(c.scale), c.percent) << c.scale;
    EXPECT_EQ(ZoomPresetIndex(c.percent), c.index) << c.scale;
  }

  Show(Pages(2));
  DialogScript zero;
  zero.zoom_value = 0;
  host_.script.push_back(zero);
  RunZoomDialog(Session());
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].strings[1501], u"Current zoom :");
  EXPECT_EQ(State().view.params.zoom_mode, kZoomExplicit);
  EXPECT_EQ(State().view.params.explicit_scale, 655);
}

TEST_F(ViewZoomTest, QuickZoomTogglesThePenBetweenRectangleAndPan) {
  EXPECT_EQ(ToggledZoomRectanglePenMode(0), 2);
  EXPECT_EQ(ToggledZoomRectanglePenMode(2), 0);
  EXPECT_EQ(ToggledZoomRectanglePenMode(1), 2);
}

}  // namespace
}  // namespace scryva::testing
