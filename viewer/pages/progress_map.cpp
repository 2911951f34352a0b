#include "viewer/pages/progress_map.h"

#include <algorithm>

namespace scryva {

void ProgressMap::Update(const IntRect& visible, Fixed scale, bool reset, bool clear) {
  EngineContext& ctx = base_region_.Context();
  SpanRegion uncovered(ctx, visible);
  const bool zoomed = scale != kFixedOne;
  if (zoomed || reset) highest_level_ = 0;
  if (clear) {
    levels_.Clear();
  } else {
    // Pixels stretched from another zoom keep their counts where they land: the preview
    // stays until the new render has drawn that far there (its end writes it all anyway).
    SpanRegion old_visible(ctx, last_visible_);
    if (zoomed) old_visible.Scale(scale);
    CombineRegions(uncovered, old_visible, RegionOp::kDifference);
    const SpanRegion visible_region(ctx, visible);
    for (Levels::Node* node = levels_.First(); node != nullptr;) {
      Levels::Node* next = Levels::Next(node);
      SpanRegion& region = node->payload;
      if (zoomed) region.Scale(scale);
      CombineRegions(region, visible_region, RegionOp::kIntersection);
      if (region.IsEmpty()) {
        levels_.Erase(node->page);
      } else {
        CombineRegions(region, uncovered, RegionOp::kUnion);
      }
      node = next;
    }
  }
  if (!uncovered.IsEmpty()) {
    if (SpanRegion* level0 = levels_.Find(0)) {
      CombineRegions(*level0, uncovered, RegionOp::kUnion);
    } else {
      levels_.Emplace(0, uncovered);
    }
  }
  last_visible_ = visible;
}

void ProgressMap::Advance(int32_t count) {
  highest_level_ = std::max(highest_level_, count);
  for (Levels::Node* node = levels_.First(); node != nullptr && count >= node->page;) {
    Levels::Node* next = Levels::Next(node);
    if (next == nullptr || count < next->page) {
      // Every level before it is gone and the next lies above `count`: the order holds.
      node->page = count;
      return;
    }
    // Its region lies inside the next level's.
    levels_.Erase(node->page);
    node = next;
  }
}

void ProgressMap::Settle(const IntRect& area, int32_t count) {
  Advance(count);
  EngineContext& ctx = base_region_.Context();
  const SpanRegion settled(ctx, IntersectRect(area, last_visible_));
  if (settled.IsEmpty()) return;
  // No level lies below `count` now; each from it up takes the pixels in.
  if (levels_.Find(count) == nullptr) levels_.Emplace(count, ctx);
  for (Levels::Node* node = levels_.First(); node != nullptr; node = Levels::Next(node)) {
    CombineRegions(node->payload, settled, RegionOp::kUnion);
  }
}

void ProgressMap::Cap(int32_t count) {
  Levels::Node* capped = nullptr;
  for (Levels::Node* node = levels_.First(); node != nullptr;) {
    Levels::Node* next = Levels::Next(node);
    if (node->page >= count) {
      if (capped == nullptr) {
        // The levels before it lie below `count`: the order holds.
        node->page = count;
        capped = node;
      } else {
        capped->payload.Swap(node->payload);
        levels_.Erase(node->page);
      }
    }
    node = next;
  }
  highest_level_ = std::min(highest_level_, count);
}

IntRect ProgressMap::BoundsBelow(int32_t count) const {
  if (highest_level_ < count) return last_visible_;
  const SpanRegion* below = &base_region_;
  for (Levels::Node* node = levels_.First(); node != nullptr && node->page < count;
       node = Levels::Next(node)) {
    below = &node->payload;
  }
  return below->Bounds();
}

const SpanRegion& ProgressMap::RegionAt(int32_t count) const {
  const SpanRegion* at = &base_region_;
  for (Levels::Node* node = levels_.First(); node != nullptr && node->page <= count;
       node = Levels::Next(node)) {
    at = &node->payload;
  }
  return *at;
}

}  // namespace scryva
