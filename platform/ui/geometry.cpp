#include "platform/ui/geometry.h"

#include <algorithm>
#include <limits>

namespace scryva::ui {

Rect Intersect(const Rect& a, const Rect& b) {
  const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  return r.IsEmpty() ? Rect{} : r;
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b.IsEmpty() ? Rect{} : b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

Rect RectFromSize(int64_t x, int64_t y, int64_t width, int64_t height) {
  const auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  };
  return {clamp(x), clamp(y), clamp(x + std::max<int64_t>(width, 0)),
          clamp(y + std::max<int64_t>(height, 0))};
}

namespace {

// Appends the parts of `a` outside `b` (at most four bands).
void AppendDifference(const Rect& a, const Rect& b, std::vector<Rect>& out) {
  const Rect common = Intersect(a, b);
  if (common.IsEmpty()) {
    out.push_back(a);
    return;
  }
  if (a.top < common.top) out.push_back({a.left, a.top, a.right, common.top});
  if (common.bottom < a.bottom) out.push_back({a.left, common.bottom, a.right, a.bottom});
  if (a.left < common.left) out.push_back({a.left, common.top, common.left, common.bottom});
  if (common.right < a.right) out.push_back({common.right, common.top, a.right, common.bottom});
}

}  // namespace

void Region::Add(const Rect& r) {
  if (r.IsEmpty()) return;
  // Keep the rectangles disjoint: only the parts of r that nothing covers yet are added.
  std::vector<Rect> pieces{r};
  for (const Rect& existing : rects_) {
    std::vector<Rect> next;
    for (const Rect& piece : pieces) AppendDifference(piece, existing, next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::Subtract(const Rect& r) {
  if (r.IsEmpty()) return;
  std::vector<Rect> next;
  for (const Rect& existing : rects_) AppendDifference(existing, r, next);
  rects_.swap(next);
}

void Region::IntersectWith(const Rect& r) {
  std::vector<Rect> next;
  for (const Rect& existing : rects_) {
    const Rect common = Intersect(existing, r);
    if (!common.IsEmpty()) next.push_back(common);
  }
  rects_.swap(next);
}

void Region::Offset(int32_t dx, int32_t dy) {
  for (Rect& r : rects_) r = r.Offset(dx, dy);
}

Rect Region::Bounds() const {
  Rect bounds;
  for (const Rect& r : rects_) bounds = Union(bounds, r);
  return bounds;
}

bool Region::Contains(Point p) const {
  return std::any_of(rects_.begin(), rects_.end(), [p](const Rect& r) { return r.Contains(p); });
}

}  // namespace scryva::ui
