#include "raster/coverage_mask.h"

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "raster/constant_sources.h"
#include "raster/pixel_layout.h"
#include "raster/span_painter.h"
#include "raster/stage_assembly.h"

namespace scryva {

PaintSource* CreateCoverageMask(EngineContext& ctx, const PaintExtent& extent,
                                PaintSource& coverage, PaintSource* previous) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  // One shared byte stands for shape and alpha alike.
  const PixelLayout layout(0, 2, 2, false, false, false);
  auto* buffer = arena.New<PixelBuffer>(ctx, arena, extent.rect, layout, true);
  PlanarSource* mask =
      CreatePlanarSource(ctx, extent, buffer->ShapePlane(), buffer->AlphaPlane(), nullptr);
  // Beyond the extent there is no buffer to read: a mask that claimed more would hand the
  // heap past its last row to the stage painting through it.
  mask->bounds = extent.rect;
  if (RectIsEmpty(extent.rect)) return mask;
  PaintSource* paint = previous != nullptr ? previous : CreateOpaqueSource(ctx, extent);
  const PlaneTriple row = CreateMaskRowBuffer(ctx, layout.shape_mode, layout.alpha_mode,
                                              layout.has_color, 0, extent);
  PaintSource* masked = CreateMaskedPaintStage(ctx, extent, row, coverage, *paint);
  const PlaneTriple target{MakePlaneCursor(ctx, buffer->StoredShape()), nullptr, nullptr};
  CompositeOverExtent(ctx, extent, *masked, target);
  return mask;
}

}  // namespace scryva
