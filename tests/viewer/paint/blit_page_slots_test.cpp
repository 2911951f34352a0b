// Painting the document window on the scripted host, read back from the window's pixels:
// frames and shadows in the page modes, the empty cell of two-up, the old pixels stretched
// while a zoom renders, the dashed lines between reflowed pages and their strip, and the
// strips and tree of the other viewer windows.

#include "viewer/paint/blit_page_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/task_event.h"
#include "tests/viewer/support/document_view_fixture.h"
#include "tests/viewer/support/flat_page_renderer.h"
#include "viewer/layout/layout_reflow_source.h"
#include "viewer/pages/page_separator.h"
#include "viewer/session/button_image.h"
#include "viewer/session/host_calls.h"
#include "viewer/window/viewer_paint.h"

namespace scryva::testing {
namespace {

constexpr RgbColor kBlack{0, 0, 0};
constexpr RgbColor kWhite{255, 255, 255};
constexpr RgbColor kCellGrey{127, 127, 127};

// Every page reflows to the same known height.
class FixedHeightReflow final : public LayoutReflowSource {
 public:
  ReflowedHeight GetReflowedHeight(const ReflowPlacement&, bool) override {
    return {ReflowedHeight::State::kKnown, 120 << 16};
  }
};

class BlitPageSlotsTest : public DocumentViewFixture {
 protected:
  void SetUp() override { StartViewer(); }
  void TearDown() override { CloseViewer(); }
  void Open(const std::string& bytes, LayoutReflowSource* reflow = nullptr) {
    OpenDocument(bytes);
    MakeViewWith(renderer_, reflow);
    Settle();
  }
  // Page n's rectangle in window pixels.
  IntRect PageInWindow(int32_t page) {
    WideRect cell;
    WideRect page_rect;
    State().Layout().PageRectsToView(page, cell, page_rect);
    return State().Layout().ViewRectToWindow(page_rect);
  }
  // The window painted afresh through the paint entry, over a black framebuffer.
  void Repaint() {
    MemoryBitmap& screen = Screen().Framebuffer();
    screen.FillRect({0, 0, screen.Pixels()->width, screen.Pixels()->height}, kBlack);
    Session().document_view.Reset(&Engine(), view_.get(), nullptr);
    ViewerPaint(Context(), Window());
    Session().document_view.Reset();
  }
  void ExpectPixel(int32_t x, int32_t y, RgbColor want) {
    const RgbColor got = WindowPixel(Screen(), x, y);
    EXPECT_TRUE(SameColor(got, want)) << "at (" << x << ", " << y << "): " << int{got.red} << " "
                                      << int{got.green} << " " << int{got.blue};
  }

  FlatPageRenderer renderer_{host_};
};

TEST_F(BlitPageSlotsTest, PagesHaveAFrameAndAShadowInPageModes) {
  Open(Pages(2));
  for (const int32_t mode : {kLayoutSinglePage, kLayoutContinuous}) {
    ChangeParams([&](ViewParams& params) { params.layout_mode = mode; });
    Repaint();
    const IntRect p = PageInWindow(0);
    const RgbColor page = FlatPageRenderer::PageColor(0);
    struct Case {
      int32_t x;
      int32_t y;
      RgbColor color;
    };
    const Case cases[] = {
        {p.x0, p.y0, page},               // the page's own first pixel
        {p.x0 - 1, p.y0 - 1, kBlack},     // frame, top left
        {p.x1, p.y0 + 1, kBlack},         // frame, right
        {p.x0 + 5, p.y1, kBlack},         // frame, bottom
        {p.x1 + 1, p.y0 + 1, kCellGrey},  // the shadow starts two rows down
        {p.x1 + 1, p.y0 + 2, kBlack},     // shadow at the right
        {p.x1 + 2, p.y1 + 2, kBlack},     // shadow's corner
        {p.x1 + 3, p.y1 + 2, kCellGrey},  // past the shadow
        {p.x0 + 1, p.y1 + 1, kCellGrey},  // the shadow starts two columns in
        {p.x0 + 2, p.y1 + 2, kBlack},     // shadow at the bottom
        {p.x0 - 2, p.y0 + 5, kCellGrey},  // margin
    };
    for (const Case& c : cases) ExpectPixel(c.x, c.y, c.color);
  }
  host_.WritePng(Window(), ScreenPath("paint_continuous.png"));
}

TEST_F(BlitPageSlotsTest, TheEmptyCellAfterAnOddPageCountIsGreyInTwoUp) {
  Open(Pages(3, "", 200, 150));
  ChangeParams([](ViewParams& params) {
    params.layout_mode = kLayoutFacing;
    params.position.page = 2;
  });
  ASSERT_EQ(State().Layout().columns, 2);
  ASSERT_LE(State().Layout().first_visible_page, 2);
  Repaint();
  const IntRect last = PageInWindow(2);
  ExpectPixel((last.x0 + last.x1) / 2, (last.y0 + last.y1) / 2, FlatPageRenderer::PageColor(2));
  // The cell of page 3, which the document does not have, right of page 2.
  const IntRect empty =
      State().Layout().ViewRectToWindow(State().Layout().CellRectOfPage(3));
  ASSERT_FALSE(RectIsEmpty(empty));
  ExpectPixel((empty.x0 + empty.x1) / 2, (last.y0 + last.y1) / 2, kCellGrey);
  host_.WritePng(Window(), ScreenPath("paint_two_up.png"));
}

TEST_F(BlitPageSlotsTest, AZoomShowsTheOldPixelsStretchedUntilItsRenderArrives) {
  Open(Pages(1, "", 80, 80));
  ChangeParams([](ViewParams& params) {
    params.zoom_mode = kZoomExplicit;
    params.explicit_scale = kFixedOne;
  });
  const IntRect before = PageInWindow(0);
  ASSERT_EQ(before.x1 - before.x0, 80);
  // The next render waits: the surface keeps its 100 % pixels.
  TaskEvent hold(Engine(), true);
  renderer_.hold = &hold;
  SetParams([](ViewParams& params) { params.explicit_scale = kFixedOne + kFixedOne / 4; });
  host_.FireTimersUntil([&] { return State().render_jobs.counts.rendering == 1; });
  const IntRect after = PageInWindow(0);
  ASSERT_EQ(after.x1 - after.x0, 100);
  Repaint();
  host_.WritePng(Window(), ScreenPath("paint_zoom_preview.png"));
  const RgbColor page = FlatPageRenderer::PageColor(0);
  // The 80-pixel surface covers the whole 100-pixel page at its new place.
  for (const int32_t d : {0, 50, 99}) {
    ExpectPixel(after.x0 + d, after.y0 + d, page);
    ExpectPixel(after.x1 - 1 - d, after.y0 + d, page);
  }
  ExpectPixel(after.x1, after.y0 + 1, kBlack);
  renderer_.hold = nullptr;
  hold.Set();
  Settle();
}

TEST_F(BlitPageSlotsTest, ReflowedPagesAfterTheFirstRowBeginWithADashedLine) {
  FixedHeightReflow reflow;
  Open(Pages(3), &reflow);
  ChangeParams([](ViewParams& params) { params.layout_mode = kLayoutReflowContinuous; });
  Repaint();
  host_.WritePng(Window(), ScreenPath("paint_reflow.png"));
  const PageLayout& layout = State().Layout();
  ASSERT_GE(layout.last_visible_page, 1);
  const int32_t width = layout.PixelExtent().width;
  const auto row_of = [&](int32_t page) {
    return layout.ViewRectToWindow(layout.view_transform.MapRect(layout.CellRectOfPage(page))).y0;
  };
  // Page 1's cell begins with the line, from the window's left edge to its right.
  const int32_t line = row_of(1);
  for (int32_t x = 0; x < width; ++x) {
    ExpectPixel(x, line, x % 4 < 2 ? kWhite : kBlack);
  }
  // Page 0 is in the first row: its cell's top row is the page's white margin.
  const int32_t first = row_of(0);
  if (first >= 0) {
    for (int32_t x = 2; x < 4; ++x) ExpectPixel(x, first, kWhite);
  }
}

TEST_F(BlitPageSlotsTest, SeparatorStripsAreTwoWhiteTwoBlackWhateverTheNewBitmapHeld) {
  Open(Pages(1));
  // The host's new bitmaps hold stale bytes: the gaps must still be black.
  host_.fresh_bitmap_byte = 0x5A;
  for (const bool vertical : {false, true}) {
    // Painting makes them, on the main task.
    const ViewSurface& strip =
        SeparatorStrip(Engine(), host_, State().separator_strips, vertical);
    const BitmapPixels& pixels = *strip.Bitmap().Pixels();
    ASSERT_EQ(vertical ? pixels.height : pixels.width, SeparatorStrips::kLength);
    int wrong = 0;
    for (int32_t i = 0; i < SeparatorStrips::kLength; ++i) {
      const int32_t x = vertical ? 0 : i;
      const int32_t y = vertical ? i : 0;
      const uint8_t* p = pixels.rows + static_cast<ptrdiff_t>(y) * pixels.stride + x * 4;
      const uint8_t want = i % 4 < 2 ? 255 : 0;
      if (p[0] != want || p[1] != want || p[2] != want) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << (vertical ? "vertical" : "horizontal");
  }
}

// The strip windows show their button images: the toolbar all of it, the bookmark-pane strip
// all of it while the pane is open and only its last rows while it is closed.
TEST_F(BlitPageSlotsTest, StripWindowsShowTheRowsOfTheirImages) {
  struct Case {
    ViewerWindowSlot window;
    bool pane_shown;
    int32_t first_row;
  };
  const Case cases[] = {
      {kToolbarStrip, false, 0},
      {kPaneStrip, true, 0},
      // 24 rows, a strip of 7 in a unit of 12: the last 14 rows.
      {kPaneStrip, false, 10},
  };
  for (const Case& c : cases) {
    HostWindow* window = Session().Window(c.window);
    ASSERT_NE(window, nullptr) << c.window;
    ButtonImage image;
    image.host = &host_;
    image.normal = host_.CreateOffscreenBitmap(4, 24);
    image.width = 4;
    image.height = 24;
    for (int32_t row = 0; row < 24; ++row) {
      image.normal->FillRect({0, row, 4, row + 1}, {static_cast<uint8_t>(row * 10), 0, 0});
    }
    ButtonImage* own = window->ViewerButtonImage();
    window->SetViewerButtonImage(&image);
    Session().pane_shown = c.pane_shown;
    Session().pane_strip_height = 7;
    Session().pane_unit = 12;
    const int32_t rows = 24 - c.first_row;
    HostCallSetWindowRect(Engine(), window, {0, 0, 4, rows});
    ViewerPaint(Context(), window);
    ScriptedWindow& shown = *host_.Window(window);
    for (int32_t y = 0; y < rows; ++y) {
      const RgbColor got = WindowPixel(shown, 1, y);
      EXPECT_EQ(got.red, (c.first_row + y) * 10) << c.window << " row " << y;
    }
    window->SetViewerButtonImage(own);
    DestroyButtonImage(image);
  }
  // The bookmark tree's background.
  HostWindow* tree = Session().Window(kBookmarkTree);
  ASSERT_NE(tree, nullptr);
  HostCallSetWindowRect(Engine(), tree, {0, 0, 20, 20});
  ViewerPaint(Context(), tree);
  EXPECT_TRUE(SameColor(WindowPixel(*host_.Window(tree), 10, 10), RgbColor{200, 200, 255}));
}

}  // namespace
}  // namespace scryva::testing
