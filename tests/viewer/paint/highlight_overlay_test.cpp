// The document's highlight over a rendered view: outlined by exclusive or on the page it lies
// on and only there, kept through a render at a new zoom, and taken off exactly; and the text
// ranges between points of the view that it is found with, also where the view shows its
// pages reflowed.

#include "viewer/paint/highlight_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/document/search/search_fixture.h"
#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/paint/text_range_location.h"
#include "viewer/view/view_zoom.h"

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

  // The window rows, top to bottom, holding pixels of ink (a channel below 128) within
  // `area`, as [first, last] spans of touching rows.
  std::vector<std::pair<int32_t, int32_t>> InkBands(const IntRect& area) {
    std::vector<std::pair<int32_t, int32_t>> bands;
    for (int32_t y = area.y0; y < area.y1; ++y) {
      bool ink = false;
      for (int32_t x = area.x0; x < area.x1 && !ink; ++x) {
        const RgbColor c = WindowPixel(Screen(), x, y);
        ink = c.red < 128 || c.green < 128 || c.blue < 128;
      }
      if (!ink) continue;
      if (!bands.empty() && bands.back().second == y - 1) {
        bands.back().second = y;
      } else {
        bands.emplace_back(y, y);
      }
    }
    return bands;
  }
  // The window rows where the screen differs from `before`.
  std::vector<int32_t> ChangedRows(const std::vector<uint32_t>& before) {
    const std::vector<uint32_t> now = ScreenPixels();
    const int32_t width = Screen().Framebuffer().Pixels()->width;
    std::vector<int32_t> rows;
    for (size_t i = 0; i < now.size(); ++i) {
      const auto row = static_cast<int32_t>(i / static_cast<size_t>(width));
      if (now[i] != before[i] && (rows.empty() || rows.back() != row)) rows.push_back(row);
    }
    return rows;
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

// Shown reflowed, a page's text moves into the column: the range between two points of the
// view is the one the same text gives where the file puts it, and the highlight outlines the
// text where the column shows it, not where it stood on the page.
TEST_F(HighlightOverlayTest, OnAReflowedPageTheOutlineFollowsTheText) {
  Session().reflow_from_document = true;
  ShowFile(WriteSearchDocument(kPages), kLayoutContinuous);
  // "second line here", 392 points below the top of page one in the file.
  const std::optional<TextRange> second = Locate(0, 60, 390, 0, 400, 412, kSelectTouching);
  ASSERT_TRUE(second.has_value());
  ChangeParams([](ViewParams& params) {
    params.layout_mode = kLayoutReflowContinuous;
    params.zoom_mode = kZoomExplicit;
    params.explicit_scale = kFixedOne;
  });
  ASSERT_TRUE(Layout().SlotOfPage(0).placement.has_value());
  const IntRect page_one = Layout().ViewRectToWindow(Layout().PageRect(0));
  const IntRect shown{std::max(page_one.x0, 0), std::max(page_one.y0, 0),
                      std::min(page_one.x1, 240), std::min(page_one.y1, 300)};
  // The column holds the page's two lines, one below the other, near its top.
  const std::vector<std::pair<int32_t, int32_t>> lines = InkBands(shown);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LT(lines[1].second - page_one.y0, 100);
  const std::vector<uint32_t> plain = ScreenPixels();

  // Two points of the view across the column's second line select what the file's did.
  std::optional<TextRange> located;
  RunInEngine(Engine(), [&] {
    SemaphoreLock lock(view_->ViewLock());
    const WideRect v = Layout().view_transform.MapRect(Layout().view_rect);
    const int32_t middle = (lines[1].first + lines[1].second) / 2;
    located = LocateRangeBetweenViewPoints(State(), {v.x0 + shown.x0 + 1, v.y0 + middle},
                                           {v.x0 + shown.x1 - 1, v.y0 + middle + 1},
                                           kSelectTouching);
  });
  ASSERT_TRUE(located.has_value());
  EXPECT_TRUE(TextRangeEqual(*located, *second));

  SetHighlight(*second);
  Settle();
  host_.WritePng(Window(), ScreenPath("highlight_overlay_reflowed.png"));
  // The outline covers the second line's rows, grown by at most its ascent and descent.
  const std::vector<int32_t> rows = ChangedRows(plain);
  ASSERT_FALSE(rows.empty());
  EXPECT_GT(rows.front(), lines[0].second);
  EXPECT_LE(rows.front(), lines[1].first);
  EXPECT_GE(rows.back(), lines[1].second);
  EXPECT_LT(rows.back() - rows.front(), 2 * (lines[1].second - lines[1].first + 1));
  EXPECT_FALSE(GreenRows().empty());
  ClearHighlight();
  Settle();
  EXPECT_EQ(ScreenPixels(), plain);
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
