#pragma once
// The device-space clip of a render as the rasteriser walks it: a bounding rectangle, and
// for a region that is not a plain rectangle a list of x boundaries per pixel row.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class Arena;
class EngineContext;

// A row's boundaries b0 < b1 < b2 ... hold x when b0 <= x < b1, b2 <= x < b3 and so on. A
// rectangular region keeps the two values x0, x1 and no row table. Regions live on the arena
// of the operation that made them. Builders of non-rectangular regions (intersections and
// unions) fill RowTable and Runs: one run-list index per row from y0 to y1 - 1, then one
// final index (the end of the last row).
class ClipRegion {
 public:
  // A rectangular region; an empty rectangle collapses to y1 = y0 and holds no run.
  ClipRegion(EngineContext& ctx, Arena& arena, const IntRect& rect);
  // An empty, non-rectangular region over `bounds` for a builder to fill.
  ClipRegion(Arena& arena, const IntRect& bounds);

  const IntRect& Bounds() const { return bounds_; }
  bool IsRectangular() const { return rectangular_; }
  bool IsEmpty() const { return bounds_.y1 <= bounds_.y0 || bounds_.x1 <= bounds_.x0; }

  // Positions the row cursor at the start of row y.
  void SetRow(int32_t y);
  // The smaller of limit and the first boundary of the current row greater than x; Inside()
  // then tells whether x lies inside. Asking for a smaller x than before rewinds the row.
  int32_t NextBoundary(int32_t x, int32_t limit);
  bool Inside() const { return inside_; }

  ArenaVector<int32_t>& RowTable() { return row_table_; }
  ArenaVector<int32_t>& Runs() { return runs_; }
  const ArenaVector<int32_t>& RowTable() const { return row_table_; }
  const ArenaVector<int32_t>& Runs() const { return runs_; }

 private:
  IntRect bounds_;
  bool rectangular_ = true;
  // Cursor.
  bool row_inside_ = false;
  int32_t last_x_ = INT32_MIN;
  int32_t row_ = 0;
  // -2 at the row start, -1 no boundary left in the row, 0 positioned.
  int32_t state_ = -2;
  int32_t position_ = 0;
  bool inside_ = false;
  ArenaVector<int32_t> row_table_;
  ArenaVector<int32_t> runs_;
};

}  // namespace scryva
