#include "document/selection/highlight_outline.h"

#include "raster/constant_sources.h"
#include "raster/fill_stage.h"
#include "raster/pixel_layout.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

IntRect PaintHighlightOutline(EngineContext& ctx, const BitmapTarget& surface,
                              RasterPoint surface_origin, const SelectionPath& path,
                              const FixedMatrix& page_to_device, const IntRect& target,
                              const SpanRegion* region) {
  if (surface.bitmap == nullptr || !path.HasQuads() || RectIsEmpty(target)) return {};
  ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
  const PaintExtent extent = MakePaintExtent(target);
  // Magenta: against any pixel the exclusive or keeps green and inverts red and blue.
  PlanarSource* colour = CreateRgbColorSource(ctx, extent, kFixedOne, 0, kFixedOne);
  const PlaneTriple row = CreateArenaPixelBuffer(ctx, PixelLayout::InitColorOnly(3), extent);
  PaintSource* fill = CreatePathFillStage(ctx, extent, path.quads_begin, path.quads_end,
                                          page_to_device, nullptr, false, row, *colour);
  const IntRect painted = IntersectRect(fill->bounds, target);
  if (RectIsEmpty(painted)) return {};
  const RasterPoint shift{-surface_origin.x, -surface_origin.y};
  DrawSourceToTarget(surface, ctx, shift, MakePaintExtent(painted), region, shift, *fill, 0);
  return painted;
}

}  // namespace scryva
