#pragma once
// A finished painter read as a paint source: the backdrop of the paints drawn into it, and
// what is composed back into its parent or written to the device.

#include "raster/paint_source.h"

namespace scryva {

class EngineContext;
class GroupPainter;

// A planar source over the painter's shape, alpha and colour planes as a reader sees them
// (the opaque plane for a layout that stores no alpha); absent planes stay null.
class GroupResultSource final : public PlanarSource {
 public:
  GroupResultSource(Arena& arena, const GroupPainter& painter, const PaintExtent& extent);
};

// On the current task's transient arena.
GroupResultSource* CreateGroupResultSource(EngineContext& ctx, const GroupPainter& painter,
                                           const PaintExtent& extent);

}  // namespace scryva
