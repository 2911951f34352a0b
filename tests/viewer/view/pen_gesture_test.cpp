// The pen over a document view on the scripted host, through the viewer's pen entries: a tap
// clears the found text and leaves the view where it is; a drag carries the page with the pen
// and renders ahead on the side it uncovers; Quick Zoom draws a dashed rectangle that zooms
// the view to it once; the rectangle is written into the page surfaces by exclusive or, so
// that a drag that ends without zooming leaves every byte of them as it was, in each of the
// host's pixel formats; a double tap in full screen only leaves full screen.

#include "viewer/view/pen_gesture.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/engine_scope.h"
#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/input/pen_input.h"
#include "viewer/view/command_functors.h"
#include "viewer/view/pen_postings.h"
#include "viewer/window/window_operations.h"

namespace scryva::testing {
namespace {

class PenGestureTest : public CommandViewTest {
 protected:
  void Down(int32_t x, int32_t y) { ViewerPenDown(Context(), x, y, Window()); }
  void Move(int32_t x, int32_t y) {
    ViewerPenMove(Context(), x, y, Window());
    Settle();
  }
  void Up(int32_t x, int32_t y) {
    ViewerPenUp(Context(), x, y, Window());
    Settle();
  }
  WideRect ViewRect() { return Layout().view_rect; }

  // The bytes of every page view's surface, page by page.
  std::vector<std::vector<uint8_t>> SurfaceBytes() {
    std::vector<std::vector<uint8_t>> all;
    State().grid.ForEachPageView([&](PageView& page_view) {
      ViewSurface* surface = page_view.surface.Get();
      if (surface == nullptr) return;
      const BitmapPixels& p = *surface->Bitmap().Pixels();
      all.emplace_back(p.rows, p.rows + static_cast<size_t>(p.stride) * p.height);
    });
    return all;
  }
};

TEST_F(PenGestureTest, ATapClearsTheFoundTextAndKeepsTheView) {
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, 2 * kFixedOne);
  RunInEngine(Engine(), [&] {
    SemaphoreLock lock(view_->ViewLock());
    document_->SetHighlight(TextRange{});
  });
  ASSERT_TRUE(document_->Highlight().has_value());
  const WideRect before = ViewRect();
  Down(100, 100);
  Up(100, 100);
  EXPECT_FALSE(document_->Highlight().has_value());
  EXPECT_EQ(ViewRect(), before);
  EXPECT_FALSE(view_->pen_down);
  EXPECT_FALSE(view_->pen.drag_anchor.has_value());
}

TEST_F(PenGestureTest, ADragCarriesThePageAndRendersAheadWhereItUncovers) {
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, 2 * kFixedOne);
  MoveTo(1, 100, 100);
  const WideRect before = ViewRect();
  Down(100, 100);
  Move(130, 80);
  // Right: the left side uncovers; up: the bottom does. 3/2 of 96 dpi.
  const LookAheadMargins& margins = State().render_jobs.margins;
  EXPECT_EQ(margins.left, 144);
  EXPECT_EQ(margins.right, 0);
  EXPECT_EQ(margins.top, 0);
  EXPECT_EQ(margins.bottom, 144);
  EXPECT_EQ(ViewRect().x0, before.x0 - 30);
  EXPECT_EQ(ViewRect().y0, before.y0 + 20);
  // Only x moves now: the vertical pair stays as it was.
  Move(150, 80);
  EXPECT_EQ(margins.left, 144);
  EXPECT_EQ(margins.bottom, 144);
  Up(160, 70);
  EXPECT_EQ(ViewRect().x0, before.x0 - 60);
  EXPECT_EQ(ViewRect().y0, before.y0 + 30);
  EXPECT_FALSE(view_->pen_down);
}

TEST_F(PenGestureTest, QuickZoomZoomsToTheRectangleOnceAndReturnsToPanning) {
  HostCallSetWindowRect(Engine(), Window(), {0, 0, 240, 320});
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, kFixedOne);
  PostToggleZoomRectangleMode(Session());
  ASSERT_EQ(view_->default_pen_mode, 2);
  const Fixed scale_before = Layout().scale;
  Down(10, 10);
  Move(110, 60);
  EXPECT_EQ(view_->pen.zoom_rect.x1 - view_->pen.zoom_rect.x0, 100);
  EXPECT_EQ(view_->pen.zoom_rect.y1 - view_->pen.zoom_rect.y0, 50);
  Up(110, 60);
  // The rectangle's width fills the window (its height would allow more): about 2.4 times,
  // less what the bars take.
  const double ratio = static_cast<double>(Layout().scale) / scale_before;
  EXPECT_GT(ratio, 2.2);
  EXPECT_LT(ratio, 2.45);
  EXPECT_EQ(view_->default_pen_mode, 0);
  EXPECT_TRUE(IsEmptyRect64(view_->pen.zoom_rect));
  // The next drag pans.
  const WideRect before = ViewRect();
  Down(100, 100);
  Move(90, 100);
  Up(90, 100);
  EXPECT_EQ(ViewRect().x0, before.x0 + 10);
}

TEST_F(PenGestureTest, AZoomRectangleLeavesNoPixelBehindInEveryFormat) {
  for (int32_t format : {kBitmapRgb565, kBitmapRgb24, kBitmapRgb32}) {
    SCOPED_TRACE(format);
    host_.bitmap_format = format;
    Show(Pages(2), kLayoutContinuous, kZoomExplicit, kFixedOne);
    const std::vector<std::vector<uint8_t>> before = SurfaceBytes();
    ASSERT_FALSE(before.empty());
    PostToggleZoomRectangleMode(Session());
    Down(10, 10);
    Move(110, 60);
    EXPECT_NE(SurfaceBytes(), before);
    if (format == kBitmapRgb32) host_.WritePng(Window(), ScreenPath("zoom_rectangle_drag.png"));
    Move(60, 140);
    // The capture goes elsewhere: the drag ends without a zoom and takes its rectangle along.
    ViewerCaptureLost(Context());
    Settle();
    EXPECT_FALSE(view_->pen_down);
    EXPECT_EQ(SurfaceBytes(), before);
    EXPECT_EQ(view_->default_pen_mode, 2);
    if (format == kBitmapRgb32) {
      host_.WritePng(Window(), ScreenPath("zoom_rectangle_after_capture_lost.png"));
    }
  }
}

TEST_F(PenGestureTest, ADownWhoseUpNeverCameEndsTheOldDragFirst) {
  Show(Pages(2), kLayoutContinuous, kZoomExplicit, kFixedOne);
  const std::vector<std::vector<uint8_t>> before = SurfaceBytes();
  PostToggleZoomRectangleMode(Session());
  Down(10, 10);
  Move(110, 60);
  // The up was lost; the next down pans.
  EnqueuePenDown(*view_, 0, 50, 50);
  Settle();
  EXPECT_TRUE(IsEmptyRect64(view_->pen.zoom_rect));
  EXPECT_EQ(SurfaceBytes(), before);
  EXPECT_TRUE(view_->pen.drag_anchor.has_value());
  Up(50, 50);
}

TEST_F(PenGestureTest, ADoubleTapInFullScreenOnlyLeavesFullScreen) {
  Show(Pages(2));
  SetFullScreenState(Session(), true);
  ViewerPenDoubleTap(Context(), 50, 50, Window());
  EXPECT_FALSE(Session().full_screen);
  EXPECT_FALSE(view_->pen_down);
  EXPECT_EQ(view_->pending_pen_down_item, nullptr);
  // Outside full screen a double tap is a pen down.
  ViewerPenDoubleTap(Context(), 50, 50, Window());
  Settle();
  EXPECT_TRUE(view_->pen_down);
  Up(50, 50);
}

TEST_F(PenGestureTest, ALostCaptureEndsADragWhereItIs) {
  Show(Pages(3), kLayoutContinuous, kZoomExplicit, 2 * kFixedOne);
  Down(100, 100);
  Move(120, 100);
  const WideRect moved = ViewRect();
  ViewerCaptureLost(Context());
  Settle();
  EXPECT_FALSE(view_->pen_down);
  EXPECT_FALSE(view_->pen.drag_anchor.has_value());
  // A later up and move change nothing.
  Up(200, 200);
  Move(10, 10);
  EXPECT_EQ(ViewRect(), moved);
}

}  // namespace
}  // namespace scryva::testing
