// Whether Next Page and Previous Page lead anywhere from what the layout shows.

#include "viewer/layout/page_layout.h"

#include <algorithm>

namespace scryva {

namespace {

// The rows between two reflowed pages: their margins.
constexpr int64_t kReflowPageGap = 6;

}  // namespace

int32_t ReflowReadingPage(const PageLayout& layout) {
  if (layout.slots.IsEmpty()) return layout.current_page;
  for (int32_t page = std::max(layout.first_visible_page, 0); page < layout.last_visible_page;
       ++page) {
    if (!layout.IsPageVisible(page)) continue;
    const WideRect shown = IntersectRect64(layout.PageRect(page), layout.view_rect);
    if (shown.y1 - shown.y0 > kReflowPageGap) return page;
  }
  return layout.last_visible_page;
}

bool PageFitsAcrossView(const PageLayout& layout, int64_t page) {
  if (!layout.IsPageVisible(page)) return false;
  const int32_t angle = layout.view_transform.angle;
  return angle == 90 || angle == 270 ? layout.PageWithinViewY(page)
                                     : layout.PageWithinViewX(page);
}

bool PageFitsAlongView(const PageLayout& layout, int64_t page) {
  if (!layout.IsPageVisible(page)) return false;
  // Page and view rectangles are the layout's own, whose pages follow each other down y
  // however the view turns them (a turned reflow view): along the view is along y.
  return layout.PageWithinViewY(page);
}

bool CanGoToPreviousPage(const PageLayout& layout) {
  switch (layout.params.layout_mode) {
    case kLayoutSinglePage:
    case kLayoutReflowPage:
    case kLayoutReflowScreens:
      return layout.first_page > 0;
    case kLayoutFacing:
    case kLayoutFacingCover:
      // Within the first spread, the left page when it is zoomed beyond the view.
      return layout.first_page > 0 ||
             (layout.first_page == 0 && layout.current_page != 0 && !PageFitsAcrossView(layout, 0));
    default:
      return (layout.IsReflowMode() ? ReflowReadingPage(layout) : layout.current_page) > 0;
  }
}

bool CanGoToNextPage(const PageLayout& layout) {
  const int64_t count = layout.page_count;
  switch (layout.params.layout_mode) {
    case kLayoutSinglePage:
    case kLayoutReflowPage:
    case kLayoutReflowScreens:
      return layout.first_page < count - 1;
    case kLayoutFacing:
    case kLayoutFacingCover: {
      // Within the last spread, the right page when it is zoomed beyond the view.
      const int64_t right = int64_t{layout.first_page} + 1;
      return layout.first_page < count - 2 ||
             (layout.first_page == count - 2 && layout.current_page != right &&
              !PageFitsAcrossView(layout, right));
    }
    default:
      return (layout.IsReflowMode() ? ReflowReadingPage(layout) : layout.current_page) <
             count - 1;
  }
}

}  // namespace scryva
