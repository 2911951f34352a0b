#pragma once
// Combining device clips: the intersection or union of two ClipRegions, built row by row.

#include <cstdint>

#include "raster/clip_region.h"

namespace scryva {

class Arena;
class EngineContext;

// The operations of CombineClipRegions; any other number unites.
inline constexpr int32_t kClipUnion = 0;
inline constexpr int32_t kClipIntersect = 1;

// A new region on `arena`: a ∩ b for kClipIntersect, a ∪ b otherwise. The intersection of two
// rectangular regions stays rectangular (two values, no row table); every other result keeps
// its boundaries row by row. The operands' row cursors are moved.
ClipRegion* CombineClipRegions(EngineContext& ctx, Arena& arena, int32_t operation,
                               ClipRegion& a, ClipRegion& b);

}  // namespace scryva
