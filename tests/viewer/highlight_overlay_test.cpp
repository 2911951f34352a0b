// The document's highlight over a rendered view: outlined by exclusive or on the page it lies
// on and only there, kept through a render at a new zoom, and taken off exactly; and the text
// ranges between points of the view that it is found with.

#include "viewer/highlight_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/document/search/search_fixture.h"
#include "tests/viewer/commands/command_view_fixture.h"
#include "viewer/commands/view_zoom.h"
#include "viewer/content_page_slot_renderer.h"
#include "viewer/text_range_location.h"

namespace scryva::testing {
namespace {

class HighlightOverlayTest : public CommandViewTest {
 protected:
  void SetUp() override {
    CommandViewTest::SetUp();
    slot_renderer_ = &content_;
  }
  std::vector<uint32_t> ScreenPixels() { return WindowWords(Screen()); }
  // Window rows holding a pixel of pure green (white under the outline).
  std::vector<int32_t> GreenRows() {
    std::vector<int32_t> rows;
    const BitmapPixels& pixels = *Screen().Framebuffer().Pixels();
    for (int32_t y = 0; y < pixels.height; ++y) {
      for (int32_t x = 0; x < pixels.width; ++x) {
        if (SameColor(WindowPixel(Screen(), x, y), RgbColor{0, 255, 0})) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  }
  std::optional<TextRange> Locate(int32_t page_a, Fixed x0, Fixed y0, int32_t page_c, Fixed x1,
                                  Fixed y1, int32_t mode) {
    std::optional<TextRange> range;
    RunInEngine(Engine(), [&] {
      SemaphoreLock lock(view_->ViewLock());
      range = LocateRangeBetweenPagePoints(State(), page_a, {x0 << 16, y0 << 16}, page_c,
                                           {x1 << 16, y1 << 16}, mode);
    });
    return range;
  }
  void SetHighlight(const TextRange& range) {
    RunInEngine(Engine(), [&] {
      SemaphoreLock lock(view_->ViewLock());
      document_->SetHighlight(range);
    });
  }
  void ClearHighlight() {
    RunInEngine(Engine(), [&] {
      SemaphoreLock lock(view_->ViewLock());
      document_->NotifyObserversTwoPhase();
    });
  }

  ContentPageSlotRenderer content_{host_};
};

// Two lines on page one, one on page two (612 x 792 points).
const std::vector<std::string> kPages = {Line("first line of text", 700) +
                                             Line("second line here", 400),
                                         Line("page two words", 700)};

TEST_F(HighlightOverlayTest, OutlinedOnItsPageOnlyAndTakenOffExactly) {
  ShowFile(WriteSearchDocument(kPages), kLayoutContinuous);
  const std::vector<uint32_t> plain = ScreenPixels();
  EXPECT_TRUE(GreenRows().empty());
  // The first line of page one, by a rectangle across it.
  const std::optional<TextRange> line = Locate(0, 60, 690, 0, 400, 712, kSelectTouching);
  ASSERT_TRUE(line.has_value());
  SetHighlight(*line);
  Settle();
  host_.WritePng(Window(), ScreenPath("highlight_overlay_line.png"));
  const std::vector<int32_t> rows = GreenRows();
  ASSERT_FALSE(rows.empty());
  // One line's height at this zoom, near the top of page one.
  EXPECT_LT(rows.back() - rows.front(), 8);
  const WideRect page_one = Layout().PageRect(0);
  EXPECT_LT(rows.front(), Layout().ViewRectToWindow(page_one).y0 + 60);
  ClearHighlight();
  Settle();
  EXPECT_EQ(ScreenPixels(), plain);
}

TEST_F(HighlightOverlayTest, ARenderAtANewZoomDrawsTheOutlineAgain) {
  ShowFile(WriteSearchDocument(kPages), kLayoutSinglePage, kZoomFitWidth);
  const std::optional<TextRange> line = Locate(0, 60, 690, 0, 400, 712, kSelectTouching);
  ASSERT_TRUE(line.has_value());
  SetHighlight(*line);
  Settle();
  const size_t before = GreenRows().size();
  ASSERT_GT(before, 0u);
  Apply([](ViewState& state) { ZoomIn(state); });
  host_.WritePng(Window(), ScreenPath("highlight_overlay_zoomed.png"));
  // Drawn at 1.25 times the size: the outline is taller.
  EXPECT_GT(GreenRows().size(), before);
  const std::vector<uint32_t> outlined = ScreenPixels();
  ClearHighlight();
  Settle();
  EXPECT_TRUE(GreenRows().empty());
  EXPECT_NE(ScreenPixels(), outlined);
}

TEST_F(HighlightOverlayTest, RangesBetweenPointsOfTheView) {
  ShowFile(WriteSearchDocument(kPages), kLayoutContinuous);
  const std::optional<TextRange> both_lines = Locate(0, 60, 720, 0, 400, 390, kSelectTouching);
  const std::optional<TextRange> swapped = Locate(0, 400, 390, 0, 60, 720, kSelectTouching);
  const std::optional<TextRange> across = Locate(0, 60, 410, 1, 300, 690, kSelectTouching);
  const std::optional<TextRange> across_swapped = Locate(1, 300, 690, 0, 60, 410, kSelectTouching);
  const std::optional<TextRange> blank = Locate(0, 60, 100, 0, 400, 200, kSelectTouching);
  ASSERT_TRUE(both_lines && swapped && across && across_swapped);
  EXPECT_TRUE(TextRangeEqual(*both_lines, *swapped));
  EXPECT_TRUE(TextRangeEqual(*across, *across_swapped));
  EXPECT_EQ(both_lines->start.PageIndex(), 0);
  EXPECT_EQ(both_lines->end.PageIndex(), 0);
  EXPECT_EQ(across->start.PageIndex(), 0);
  EXPECT_EQ(across->end.PageIndex(), 1);
  EXPECT_FALSE(blank.has_value());
  // The view's rectangle over the whole window finds the first line of the page at its top.
  std::optional<TextRange> shown;
  RunInEngine(Engine(), [&] {
    SemaphoreLock lock(view_->ViewLock());
    const WideRect r = Layout().view_transform.MapRect(Layout().view_rect);
    shown = LocateRangeInViewRect(State(), r, kSelectTouching);
  });
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->start.PageIndex(), 0);
}

TEST_F(HighlightOverlayTest, ZoomRectanglePartOverEachPage) {
  ShowFile(WriteSearchDocument(kPages), kLayoutContinuous);
  const PageViewHandle view = State().grid.Lookup(0);
  ASSERT_TRUE(view);
  const WideRect p = Layout().view_transform.MapRect(Layout().PageRect(0));
  const auto w = static_cast<int32_t>(p.x1 - p.x0);
  const auto h = static_cast<int32_t>(p.y1 - p.y0);
  const struct {
    WideRect zoom;
    IntRect part;
  } cases[] = {
      {{}, {}},
      {{p.x0 + 10, p.y0 + 20, p.x0 + 50, p.y0 + 60}, {10, 20, 50, 60}},
      // Touching the page's left edge from outside still marks one column.
      {{p.x0 - 30, p.y0 - 30, p.x0, p.y0 + 5}, {-1, -1, 0, 5}},
      {{p.x1 + 2, p.y0, p.x1 + 40, p.y1}, {}},
      {{p.x1 - 5, p.y1 - 5, p.x1 + 40, p.y1 + 40}, {w - 5, h - 5, w + 1, h + 1}},
  };
  for (const auto& c : cases) {
    SetOverlayZoomRect(*view->overlay, c.zoom);
    const IntRect& got = view->overlay->rect;
    EXPECT_TRUE(got.x0 == c.part.x0 && got.y0 == c.part.y0 && got.x1 == c.part.x1 &&
                got.y1 == c.part.y1)
        << got.x0 << " " << got.y0 << " " << got.x1 << " " << got.y1;
  }
}

}  // namespace
}  // namespace scryva::testing
