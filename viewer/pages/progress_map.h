#pragma once
// How far each part of a page view's surface has been drawn: regions of surface pixels
// tagged with the number of content operators their pixels show. A copy from a render writes
// only pixels drawn less far than the render has got, and a render after a scroll draws only
// what is missing.

#include <cstdint>

#include "pdf/pages/page_view_tree.h"
#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"
#include "runtime/span_region.h"

namespace scryva {

class EngineContext;

class ProgressMap {
 public:
  using Levels = PageViewTree<SpanRegion>;

  explicit ProgressMap(EngineContext& ctx) : base_region_(ctx), levels_(ctx) {}
  ProgressMap(const ProgressMap&) = delete;
  ProgressMap& operator=(const ProgressMap&) = delete;

  // The surface was prepared for the visible rectangle `visible` (slot pixels). `scale` is the
  // zoom since the last preparation (1.0 for none); `reset` forgets the highest count; `clear`
  // drops every level (a new surface). Otherwise the old levels follow the zoom (a zoom's
  // stretched old pixels keep their counts), keep only what is still visible, and the newly
  // uncovered pixels join every level and level 0.
  void Update(const IntRect& visible, Fixed scale, bool reset, bool clear);
  // After a copy at `count`: every level up to it becomes one level `count`.
  void Advance(int32_t count);
  // After the last copy of a render that ended at `count` and wrote all of `area`: as
  // Advance, and the pixels of `area` show `count` operators whatever they showed before.
  void Settle(const IntRect& area, int32_t count);
  // After a render that stopped at `count`: every level from it up becomes one level
  // `count` holding the largest of their regions.
  void Cap(int32_t count);
  // The box of what is drawn less far than `count`: the whole visible rectangle when no copy
  // has reached it.
  IntRect BoundsBelow(int32_t count) const;
  // The pixels that a render at `count` may overwrite (an empty region when none).
  const SpanRegion& RegionAt(int32_t count) const;

  int32_t HighestLevel() const { return highest_level_; }
  const IntRect& LastVisible() const { return last_visible_; }
  const Levels& LevelTree() const { return levels_; }
  void Clear() { levels_.Clear(); }

 private:
  int32_t highest_level_ = 0;
  // Stays empty: what RegionAt answers where no level applies.
  SpanRegion base_region_;
  // Each level's region holds the pixels that show at most that many operators; a higher
  // level's region holds every lower one's.
  Levels levels_;
  IntRect last_visible_;
};

}  // namespace scryva
