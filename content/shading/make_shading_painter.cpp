#include "content/shading/make_shading_painter.h"

#include "raster/constant_sources.h"
#include "raster/coverage_source.h"
#include "raster/stage_assembly.h"

namespace scryva {

PaintSource* MakeShadingPainter(const ShadingPaintContext& context, const PixelLayout& layout,
                                ShadingPainter* painter, PaintSource* paint) {
  if (painter == nullptr || paint == nullptr || painter->Disabled()) return nullptr;
  const PackedPath& clip = painter->ClipPath();
  if (clip.IsEmpty()) return paint;
  EngineContext& ctx = *context.ctx;
  const PaintExtent extent = MakePaintExtent(context.device_area);
  PaintSource* coverage =
      CreatePathCoverage(ctx, extent, clip.begin(), clip.end(), context.matrix, nullptr, false);
  return CreateMaskedPaintStage(ctx, extent, CreateArenaPixelBuffer(ctx, layout, extent),
                                *coverage, *paint);
}

}  // namespace scryva
