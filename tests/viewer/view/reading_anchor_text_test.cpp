// The reading anchor's text: across a change into the reflow modes the first character shown
// stays where it was on the screen, and a zoom rectangle drawn over a reflowed page keeps the
// text at its top-left where it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/document/search/search_fixture.h"
#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/paint/text_range_location.h"
#include "viewer/view/view_zoom.h"

namespace scryva::testing {
namespace {

class ReadingAnchorTextTest : public CommandViewTest {
 protected:
  void SetUp() override {
    CommandViewTest::SetUp();
    slot_renderer_ = &content_;
  }
  // The first window row, from the top, holding a dark (text) pixel inside page one, its
  // frame and shadow aside (the line starts in the left three quarters); -1 when none.
  int32_t FirstTextRow() {
    const BitmapPixels& pixels = *Screen().Framebuffer().Pixels();
    const IntRect page = Layout().ViewRectToWindow(Layout().PageRect(0));
    for (int32_t y = std::max(page.y0 + 2, 0); y < std::min(page.y1 - 2, pixels.height); ++y) {
      for (int32_t x = std::max(page.x0 + 2, 0); x < std::min(page.x1 - 2, pixels.width * 3 / 4);
           ++x) {
        const RgbColor c = WindowPixel(Screen(), x, y);
        if (c.red < 100 && c.green < 100 && c.blue < 100) return y;
      }
    }
    return -1;
  }

  ContentPageSlotRenderer content_{host_};
};

TEST_F(ReadingAnchorTextTest, TheFirstLineShownKeepsItsRowIntoReflow) {
  ShowFile(WriteSearchDocument({Line("a line of text far down the page", 300)}),
           kLayoutContinuous, kZoomFitWidth);
  // The line about a third of the way down the window.
  MoveTo(0, 0, 20);
  const int32_t before = FirstTextRow();
  ASSERT_GT(before, 20);
  Apply([](ViewState& state) { SetLayoutMode(state, kLayoutReflowContinuous); });
  host_.WritePng(Window(), ScreenPath("reading_anchor_reflow.png"));
  // The zoom grew (reflow shows at least 80 %), the line stayed on its row.
  EXPECT_GT(Layout().scale, 52'000);
  EXPECT_NEAR(FirstTextRow(), before, 6);
}

// Thirty lines of a paragraph down the page: more than a window holds, zoomed or not.
std::string Paragraph() {
  std::string content;
  for (int i = 0; i < 30; ++i) {
    content += Line("line " + std::to_string(i) + " of a paragraph that runs on for a while",
                    740 - 14 * i);
  }
  return WriteSearchDocument({content});
}

TEST_F(ReadingAnchorTextTest, AZoomRectangleInReflowKeepsItsTopLeftTextInPlace) {
  Session().reflow_from_document = true;
  ShowFile(Paragraph(), kLayoutReflowContinuous, kZoomExplicit, kFixedOne);
  ASSERT_TRUE(Layout().SlotOfPage(0).placement.has_value());
  // A rectangle from the window's centre to the right: zoomed about its own centre, the text
  // at its top-left would move up and to the left.
  const PixelSize client = ClientSizeLessBars(Layout());
  const WideRect v = Layout().view_transform.MapRect(Layout().view_rect);
  const WideRect z{v.x0 + client.width / 2, v.y0 + client.height / 2, v.x0 + client.width - 2,
                   v.y0 + client.height / 2 + client.height / 4};
  // The character at the rectangle's top-left, and the window row its middle shows at.
  ReadingAnchor before;
  before.flags = kAnchorText;
  RunInEngine(Engine(), [&] {
    SemaphoreLock lock(view_->ViewLock());
    FillReadingAnchor(before, State(), z);
  });
  ASSERT_TRUE(before.text.has_value());
  const int32_t y = before.position.window_y;

  Apply([&](ViewState& state) { ZoomToRect(state, z); });
  host_.WritePng(Window(), ScreenPath("reading_anchor_zoom_rect.png"));
  EXPECT_GT(Layout().scale, 120'000);
  EXPECT_EQ(view_->swallowed_errors, 0);
  // That character still shows on that row (the column wraps the text anew, so not
  // necessarily at the same x).
  std::optional<TextRange> row;
  RunInEngine(Engine(), [&] {
    SemaphoreLock lock(view_->ViewLock());
    const WideRect w = Layout().view_transform.MapRect(Layout().view_rect);
    row = LocateRangeInViewRect(State(), {w.x0, w.y0 + y - 1, w.x0 + client.width, w.y0 + y + 1},
                                kSelectTouching);
  });
  ASSERT_TRUE(row.has_value());
  EXPECT_LE(CompareSixPartKeys(row->start.at.Key(), before.text->start.at.Key()), 0);
  EXPECT_GE(CompareSixPartKeys(row->end.at.Key(), before.text->start.at.Key()), 0);
}

TEST_F(ReadingAnchorTextTest, AZeroWidthZoomRectangleInReflowZoomsAStep) {
  Session().reflow_from_document = true;
  ShowFile(Paragraph(), kLayoutReflowContinuous, kZoomExplicit, kFixedOne);
  ASSERT_TRUE(Layout().SlotOfPage(0).placement.has_value());
  const int32_t before = FirstTextRow();
  ASSERT_GE(before, 0);
  const WidePoint origin = Layout().ViewOriginInWindow();
  Apply([&](ViewState& state) {
    ZoomToRect(state, {origin.x + 40, origin.y + before, origin.x + 40, origin.y + before + 30});
  });
  EXPECT_EQ(State().view.params.explicit_scale, 81'920);
  EXPECT_EQ(view_->swallowed_errors, 0);
  EXPECT_GE(FirstTextRow(), 0);
}

}  // namespace
}  // namespace scryva::testing
