#pragma once
// A renderer double for the document view: it "renders" a page view by filling a surface of
// the slot's visible part with the page's own colour, as a render copies its pixels in, and
// counts what it did. A render may yield a number of times (a long page) and may be scripted
// to report that it must start over.

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "raster/offscreen_bitmap.h"
#include "viewer/pages/page_slot_renderer.h"

namespace scryva {
class TaskEvent;
class ViewerHost;
}

namespace scryva::testing {

class FlatPageRenderer final : public PageSlotRenderer {
 public:
  explicit FlatPageRenderer(ViewerHost& host) : host_(host) {}

  bool RenderPageSlot(PageView& view) override;

  // The colour page n is filled with.
  static RgbColor PageColor(int32_t page);

  int yields = 0;
  // Set: every render waits on it before it draws (a page whose data is slow to come).
  TaskEvent* hold = nullptr;
  // Renders that found something to draw, per page, and every call in order.
  std::map<int32_t, int> renders;
  std::vector<int32_t> calls;
  std::map<int32_t, std::deque<bool>> start_over;

 private:
  ViewerHost& host_;
};

}  // namespace scryva::testing
