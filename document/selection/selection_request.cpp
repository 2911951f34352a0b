#include "document/selection/selection_request.h"

#include <algorithm>
#include <utility>

namespace scryva {

namespace {

bool BoxHit(const FixedRect& box, const FixedRect& rect, int32_t mode) {
  if (mode == kSelectInside) {
    return box.x0 >= rect.x0 && box.x1 <= rect.x1 && box.y0 >= rect.y0 && box.y1 <= rect.y1;
  }
  return RectHitTest(mode, box, rect);
}

// Where a point of the page appears once the page is turned clockwise by `rotation`, in
// axes that keep y upwards.
FixedPoint ShownAt(const FixedPoint& p, int32_t rotation) {
  const int64_t x = p.x;
  const int64_t y = p.y;
  switch (((rotation % 360) + 360) % 360) {
    case 90: return {static_cast<Fixed>(std::clamp<int64_t>(y, kFixedMin, kFixedMax)),
                     static_cast<Fixed>(std::clamp<int64_t>(-x, kFixedMin, kFixedMax))};
    case 180: return {static_cast<Fixed>(std::clamp<int64_t>(-x, kFixedMin, kFixedMax)),
                      static_cast<Fixed>(std::clamp<int64_t>(-y, kFixedMin, kFixedMax))};
    case 270: return {static_cast<Fixed>(std::clamp<int64_t>(-y, kFixedMin, kFixedMax)),
                      static_cast<Fixed>(std::clamp<int64_t>(x, kFixedMin, kFixedMax))};
    default: return p;
  }
}

// The corner of the box shown at the bottom right (`bottom_right`) or at the top left.
FixedPoint ShownCorner(const FixedRect& box, int32_t rotation, bool bottom_right) {
  const FixedPoint corners[4] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x0, box.y1},
                                 {box.x1, box.y1}};
  FixedPoint best = corners[0];
  FixedPoint best_shown = ShownAt(best, rotation);
  for (const FixedPoint& c : corners) {
    const FixedPoint shown = ShownAt(c, rotation);
    const bool better = bottom_right ? (shown.x >= best_shown.x && shown.y <= best_shown.y)
                                     : (shown.x <= best_shown.x && shown.y >= best_shown.y);
    if (better) {
      best = c;
      best_shown = shown;
    }
  }
  return best;
}

FixedRect Spanning(const FixedPoint& a, const FixedPoint& b) {
  return NormalizeRect(FixedRect{a.x, a.y, b.x, b.y});
}

int64_t Centre(Fixed low, Fixed high) { return (int64_t{low} + high) / 2; }

int64_t Magnitude(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

bool SelectionRequestHit(const SelectionRequest& request, int32_t page, const FixedRect& box,
                         int32_t mode) {
  if (page == request.first_page) return BoxHit(box, request.first_rect, mode);
  if (page == request.last_page) return BoxHit(box, request.last_rect, mode);
  return request.first_page < page && page < request.last_page;
}

std::optional<int64_t> PointDistance(const SelectionPoint& point, int32_t page,
                                     const FixedRect& box) {
  if (page != point.page) return std::nullopt;
  return Magnitude(Centre(box.y0, box.y1) - point.y) + Magnitude(Centre(box.x0, box.x1) - point.x);
}

SelectionRequest RequestBetweenPoints(SelectionEnd a, SelectionEnd b) {
  SelectionRequest request;
  if (b.page < a.page) std::swap(a, b);
  request.first_page = a.page;
  request.first_positions = a.positions;
  request.last_page = b.page;
  request.last_positions = b.positions;
  request.first_point = {a.page, a.point.x, a.point.y};
  request.second_point = {b.page, b.point.x, b.point.y};
  if (a.page == b.page) {
    request.first_rect = Spanning(a.point, b.point);
    return request;
  }
  request.first_rect = Spanning(a.point, ShownCorner(a.page_box, a.rotation, true));
  request.last_rect = Spanning(ShownCorner(b.page_box, b.rotation, false), b.point);
  return request;
}

}  // namespace scryva
