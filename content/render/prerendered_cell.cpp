#include "content/render/prerendered_cell.h"

#include <cmath>
#include <optional>

#include "content/render/pattern_cell.h"
#include "content/render/render_context.h"
#include "raster/alpha_recolour.h"
#include "raster/constant_sources.h"
#include "raster/group_painter.h"
#include "raster/pixel_layout.h"
#include "raster/repeating_image_source.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/fixed_matrix.h"
#include "runtime/task.h"

namespace scryva {

PaintSource* CreatePrerenderedCellPaint(RenderContext& render, DisplayList& cell,
                                        const TilingCellPlan& plan, const FixedRect& box,
                                        double step_x, double step_y, const PaintExtent& extent,
                                        RenderNotifier& notifier,
                                        const PageRenderer::PatternChain* chain,
                                        const std::span<const uint8_t>* uncoloured) {
  EngineContext& ctx = render.ctx;
  const IntRect raster{0, 0, plan.width, plan.height};
  PixelBuffer* buffer = nullptr;
  GroupPainter* painter = CreateCellPainter(ctx, render.painter->Space(), raster, buffer);
  // Copy (i, j) lies i steps across and j up; those whose BBox reaches into the step
  // rectangle are the ones at or below index 0, as far back as the BBox spans steps.
  for (int64_t j = 1 - plan.copies_y; j <= 0; ++j) {
    for (int64_t i = 1 - plan.copies_x; i <= 0; ++i) {
      const double tx = static_cast<double>(i) * step_x;
      const double ty = static_cast<double>(j) * step_y;
      if (std::fabs(tx) > 30000 || std::fabs(ty) > 30000) continue;
      const FixedMatrix shift{kFixedOne, 0, 0, kFixedOne, static_cast<Fixed>(tx * kFixedOne),
                              static_cast<Fixed>(ty * kFixedOne)};
      const FixedMatrix tile = ConcatMatrix(shift, plan.pattern_to_raster);
      // In the raster the BBox is upright, so its clip is exact up to the raster's pixels.
      const std::optional<IntRect> device = TransformRectToPixels(box, tile);
      if (!device) continue;
      const IntRect clip = IntersectRect(*device, raster);
      if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
      RenderPatternCell(render, cell, *painter, tile, clip, box, notifier, chain);
    }
  }
  if (uncoloured != nullptr) RecolourThroughAlpha(*buffer, *uncoloured);
  ImageMapping mapping;
  if (!MapRepeatingRaster(plan.raster_to_device, plan.width, plan.height, extent.rect,
                          mapping)) {
    return CreateEmptySource(ctx, extent);
  }
  PaintSource* source = CreateRepeatingImageSource(ctx, extent, *buffer, mapping, plan.filtered);
  return source != nullptr ? source : CreateEmptySource(ctx, extent);
}

}  // namespace scryva
