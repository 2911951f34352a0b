#include "raster/clip_region.h"

#include <algorithm>

namespace scryva {

ClipRegion::ClipRegion(EngineContext& /*ctx*/, Arena& arena, const IntRect& rect)
    : bounds_(CopyRectCollapseEmpty(rect)), rectangular_(true), row_table_(arena),
      runs_(arena) {
  if (!RectIsEmpty(rect)) {
    runs_.PushBack(rect.x0);
    runs_.PushBack(rect.x1);
  }
}

ClipRegion::ClipRegion(Arena& arena, const IntRect& bounds)
    : bounds_(CopyRectCollapseEmpty(bounds)), rectangular_(false), row_table_(arena),
      runs_(arena) {}

void ClipRegion::SetRow(int32_t y) {
  row_ = y;
  row_inside_ = bounds_.y0 <= y && y < bounds_.y1;
  state_ = -2;
  last_x_ = INT32_MIN;
  inside_ = false;
}

int32_t ClipRegion::NextBoundary(int32_t x, int32_t limit) {
  if (!row_inside_ || x >= bounds_.x1) {
    inside_ = false;
    state_ = -1;
    last_x_ = x;
    return limit;
  }
  if (x < last_x_) state_ = -2;
  last_x_ = x;
  if (rectangular_) {
    inside_ = x >= bounds_.x0;
    return x < bounds_.x0 ? std::min(limit, bounds_.x0) : std::min(limit, bounds_.x1);
  }
  const size_t row_index = static_cast<size_t>(int64_t{row_} - bounds_.y0);
  if (row_index + 1 >= row_table_.Size()) {
    inside_ = false;
    state_ = -1;
    return limit;
  }
  const int32_t row_end = row_table_[row_index + 1];
  if (state_ != 0) {
    inside_ = false;
    position_ = row_table_[row_index];
  }
  while (position_ < row_end && runs_[static_cast<size_t>(position_)] <= x) {
    inside_ = !inside_;
    ++position_;
  }
  if (position_ >= row_end) {
    state_ = -1;
    return limit;
  }
  state_ = 0;
  return std::min(limit, runs_[static_cast<size_t>(position_)]);
}

}  // namespace scryva
