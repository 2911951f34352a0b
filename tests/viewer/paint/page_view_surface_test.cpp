// A page view's surface kept in step with its slot, on the scripted host: a scroll moves the
// pixels and clears only the uncovered strips, a zoom stretches the old pixels into a new
// surface, and the part a render must draw shrinks to what is missing.

#include "viewer/paint/page_view_surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "runtime/task_event.h"
#include "tests/viewer/support/document_view_fixture.h"
#include "tests/viewer/support/flat_page_renderer.h"

namespace scryva::testing {
namespace {

// The pattern written into the first surface: every pixel tells where it was.
RgbColor PatternAt(int32_t x, int32_t y) {
  return {128, static_cast<uint8_t>(y & 0xFF), static_cast<uint8_t>(x & 0xFF)};
}

RgbColor SurfacePixel(const ViewSurface& surface, int32_t x, int32_t y) {
  const BitmapPixels& pixels = *surface.Bitmap().Pixels();
  const uint8_t* p = pixels.rows + static_cast<ptrdiff_t>(y) * pixels.stride + x * 4;
  return {p[2], p[1], p[0]};
}

class PageViewSurfaceTest : public DocumentViewFixture {
 protected:
  void SetUp() override {
    StartViewer();
    OpenDocument(Pages(1, "", 600, 500));
    MakeViewWith(renderer_, nullptr);
    Settle();
    ChangeParams([](ViewParams& params) {
      params.zoom_mode = kZoomExplicit;
      params.explicit_scale = kFixedOne;
      PlaceAtCellOffset(params, 100, 100);
    });
  }
  void TearDown() override {
    renderer_.hold = nullptr;
    if (hold_) hold_->Set();
    Settle();
    CloseViewer();
  }
  PageView& View() { return *State().grid.Lookup(0); }

  // Writes the pattern into the finished surface, then changes the view and stops its next
  // render before it draws: the page view has the new key and visible part, the surface the
  // pattern.
  void PatternThenChange(const std::function<void(ViewParams&)>& change) {
    ViewSurface& surface = *View().surface.Get();
    const BitmapPixels& pixels = *surface.Bitmap().Pixels();
    for (int32_t y = 0; y < surface.Height(); ++y) {
      for (int32_t x = 0; x < surface.Width(); ++x) {
        uint8_t* p = pixels.rows + static_cast<ptrdiff_t>(y) * pixels.stride + x * 4;
        const RgbColor c = PatternAt(x, y);
        p[0] = c.blue;
        p[1] = c.green;
        p[2] = c.red;
      }
    }
    old_origin_ = {View().surface_origin_x, View().surface_origin_y};
    hold_.emplace(Engine(), true);
    renderer_.hold = &*hold_;
    SetParams(change);
    host_.FireTimersUntil([&] { return State().render_jobs.counts.rendering == 1; });
  }

  FlatPageRenderer renderer_{host_};
  std::optional<TaskEvent> hold_;
  PixelPoint old_origin_;
};

TEST_F(PageViewSurfaceTest, AScrollMovesThePixelsAndClearsTheTwoUncoveredStrips) {
  const IntRect before = View().visible_part;
  // The view moves 10 pixels right and 20 up over the page.
  PatternThenChange([](ViewParams& params) {
    params.position.x += 10 << 16;
    params.position.y -= 20 << 16;
  });
  const IntRect after = View().visible_part;
  ASSERT_EQ(after.x0, before.x0 + 10);
  ASSERT_EQ(after.y0, before.y0 - 20);
  ViewSurface* surface = View().surface.Get();
  PreparePageViewSurface(View(), host_);
  // The same surface, its pixels moved by (-10, 20).
  ASSERT_EQ(View().surface.Get(), surface);
  EXPECT_EQ(View().surface_origin_x, after.x0);
  EXPECT_EQ(View().surface_origin_y, after.y0);
  const int32_t w = surface->Width();
  const int32_t h = surface->Height();
  int wrong = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const bool cleared = x >= w - 10 || y < 20;
      const RgbColor want = cleared ? RgbColor{255, 255, 255} : PatternAt(x + 10, y - 20);
      if (!SameColor(SurfacePixel(*surface, x, y), want)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  // The newly uncovered pixels are drawn by no operator yet; the rest as far as before.
  const SpanRegion& fresh = View().progress.RegionAt(0);
  EXPECT_TRUE(fresh.Contains(after.x1 - 1, after.y0 + 30));
  EXPECT_TRUE(fresh.Contains(after.x0 + 5, after.y0));
  EXPECT_FALSE(fresh.Contains(after.x0 + 5, after.y0 + 30));
}

TEST_F(PageViewSurfaceTest, AZoomStretchesTheOldPixelsIntoANewSurface) {
  PatternThenChange([](ViewParams& params) { params.explicit_scale = kFixedOne * 2; });
  const IntRect v = View().visible_part;
  const ViewSurface* old = View().surface.Get();
  const int32_t old_width = old->Width();
  const int32_t old_height = old->Height();
  PreparePageViewSurface(View(), host_);
  const ViewSurface& made = *View().surface.Get();
  ASSERT_NE(&made, old);
  EXPECT_EQ(made.Width(), v.x1 - v.x0);
  // A pixel of the new surface at slot pixel p showed slot pixel p / 2 before.
  int wrong = 0;
  int compared = 0;
  for (int32_t y = 0; y < made.Height(); y += 7) {
    for (int32_t x = 0; x < made.Width(); x += 7) {
      const int32_t old_x = (x + v.x0) / 2 - old_origin_.x;
      const int32_t old_y = (y + v.y0) / 2 - old_origin_.y;
      if (old_x < 0 || old_y < 0 || old_x >= old_width || old_y >= old_height) continue;
      ++compared;
      if (!SameColor(SurfacePixel(made, x, y), PatternAt(old_x, old_y))) ++wrong;
    }
  }
  EXPECT_GT(compared, 100);
  EXPECT_EQ(wrong, 0);
}

// After a complete render the surface shows everything: nothing is left to draw until the
// view scrolls, and then only the strip it uncovered.
TEST_F(PageViewSurfaceTest, ARenderDrawsOnlyWhatTheSurfaceDoesNotShow) {
  const LookAheadMargins none;
  EXPECT_TRUE(RectIsEmpty(PageViewRenderArea(View(), State().Layout(), none)));
  PatternThenChange([](ViewParams& params) { params.position.y += 20 << 16; });
  const IntRect v = View().visible_part;
  const IntRect area = PageViewRenderArea(View(), State().Layout(), none);
  EXPECT_EQ(area, (IntRect{v.x0, v.y1 - 20, v.x1, v.y1}));
}

}  // namespace
}  // namespace scryva::testing
