#include "content/render/prerendered_cell.h"

#include <algorithm>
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
#include "runtime/heap_vector.h"
#include "runtime/task.h"

namespace scryva {

namespace {

// A copy of the cell in the raster: where it lands, its clip, and whether it is drawn.
struct CellCopy {
  FixedMatrix tile;
  IntRect clip;
  bool drawn = false;
};

bool Overlaps(const IntRect& a, const IntRect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

IntRect Union(const IntRect& a, const IntRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
          std::max(a.y1, b.y1)};
}

}  // namespace

PaintSource* CreatePrerenderedCellPaint(RenderContext& render, DisplayList& cell,
                                        const TilingCellPlan& plan, const FixedRect& box,
                                        double step_x, double step_y, const PaintExtent& extent,
                                        RenderNotifier& notifier,
                                        const PageRenderer::PatternChain* chain,
                                        const std::span<const uint8_t>* uncoloured) {
  EngineContext& ctx = render.ctx;
  ImageMapping mapping;
  if (!MapRepeatingRaster(plan.raster_to_device, plan.width, plan.height, extent.rect,
                          mapping)) {
    return CreateEmptySource(ctx, extent);
  }
  // Copy (i, j) lies i steps across and j up; those whose BBox reaches into the step
  // rectangle are the ones at or below index 0, as far back as the BBox spans steps. In the
  // raster the BBox is upright, so its clip is exact up to the raster's pixels.
  const IntRect full{0, 0, plan.width, plan.height};
  HeapVector<CellCopy> copies(ctx);
  for (int64_t j = 1 - plan.copies_y; j <= 0; ++j) {
    for (int64_t i = 1 - plan.copies_x; i <= 0; ++i) {
      const double tx = static_cast<double>(i) * step_x;
      const double ty = static_cast<double>(j) * step_y;
      if (std::fabs(tx) > 30000 || std::fabs(ty) > 30000) continue;
      const FixedMatrix shift{kFixedOne, 0, 0, kFixedOne, static_cast<Fixed>(tx * kFixedOne),
                              static_cast<Fixed>(ty * kFixedOne)};
      const FixedMatrix tile = ConcatMatrix(shift, plan.pattern_to_raster);
      const std::optional<IntRect> device = TransformRectToPixels(box, tile);
      if (!device) continue;
      const IntRect clip = IntersectRect(*device, full);
      if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
      copies.PushBack(CellCopy{tile, clip, false});
    }
  }
  // Only the part of the raster the area reads is drawn: a large step around a small cell, or
  // a cell far larger than the area, is not drawn where nothing reads it. The part grows to
  // hold every copy that reaches into it whole, so each copy is drawn with the clip it has in
  // the whole raster, and its pixels are the same.
  RepeatingRasterWindow window = WindowRepeatingRaster(mapping, extent, plan.filtered);
  IntRect drawn = window.rect;
  for (bool grown = true; grown;) {
    grown = false;
    for (CellCopy& copy : copies) {
      if (copy.drawn || !Overlaps(copy.clip, drawn)) continue;
      copy.drawn = true;
      drawn = Union(drawn, copy.clip);
      grown = true;
    }
  }
  window = WidenRepeatingRasterWindow(window, drawn);
  PixelBuffer* buffer = nullptr;
  GroupPainter* painter = CreateCellPainter(ctx, render.painter->Space(), window.rect, buffer);
  for (const CellCopy& copy : copies) {
    if (!copy.drawn) continue;
    RenderPatternCell(render, cell, *painter, copy.tile, copy.clip, box, notifier, chain);
  }
  if (uncoloured != nullptr) RecolourThroughAlpha(*buffer, *uncoloured);
  PaintSource* source = CreateRepeatingImageSource(ctx, extent, *buffer, window.mapping,
                                                   plan.filtered, &window.wrap);
  return source != nullptr ? source : CreateEmptySource(ctx, extent);
}

}  // namespace scryva
