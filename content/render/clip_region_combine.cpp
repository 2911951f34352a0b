#include "content/render/clip_region_combine.h"

#include "runtime/arena.h"
#include "runtime/fixed_rect.h"

namespace scryva {

ClipRegion* CombineClipRegions(EngineContext& ctx, Arena& arena, int32_t operation,
                               ClipRegion& a, ClipRegion& b) {
  const bool intersect = operation == kClipIntersect;
  IntRect bounds = intersect ? IntersectRect(a.Bounds(), b.Bounds())
                             : UnionRect(a.Bounds(), b.Bounds());
  if (bounds.x0 >= bounds.x1 || bounds.y0 >= bounds.y1) bounds.y1 = bounds.y0;
  if (intersect && a.IsRectangular() && b.IsRectangular()) {
    return arena.New<ClipRegion>(ctx, arena, bounds);
  }
  ClipRegion* result = arena.New<ClipRegion>(arena, bounds);
  if (bounds.y1 <= bounds.y0) return result;
  ArenaVector<int32_t>& rows = result->RowTable();
  ArenaVector<int32_t>& runs = result->Runs();
  rows.Reserve(static_cast<size_t>(int64_t{bounds.y1} - bounds.y0 + 1));
  for (int32_t y = bounds.y0; y < bounds.y1; ++y) {
    rows.PushBack(static_cast<int32_t>(runs.Size()));
    a.SetRow(y);
    b.SetRow(y);
    bool was_inside = false;
    int32_t x = bounds.x0;
    while (x < bounds.x1) {
      // Each step ends at the nearer boundary of either operand, so both insides hold over
      // the whole step.
      const int32_t v = a.NextBoundary(x, bounds.x1);
      const bool in_a = a.Inside();
      const int32_t u = b.NextBoundary(x, v);
      const bool in_b = b.Inside();
      const bool inside = intersect ? in_a && in_b : in_a || in_b;
      if (inside != was_inside) {
        runs.PushBack(x);
        was_inside = inside;
      }
      x = u;
    }
    if (was_inside) runs.PushBack(bounds.x1);
  }
  rows.PushBack(static_cast<int32_t>(runs.Size()));
  return result;
}

}  // namespace scryva
