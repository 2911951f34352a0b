#include "content/render/prerendered_cell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The part of the raster drawn for a window: the window, grown by every copy that reaches
// into it to hold that copy whole, so each copy is drawn with the clip it has in the whole
// raster, and its pixels are the same. Marks those copies drawn.
IntRect DrawnPart(HeapVector<CellCopy>& copies, const IntRect& window) {
  for (CellCopy& copy : copies) copy.drawn = false;
  IntRect drawn = window;
  for (bool grown = true; grown;) {
    grown = false;
    for (CellCopy& copy : copies) {
      if (copy.drawn || !Overlaps(copy.clip, drawn)) continue;
      copy.drawn = true;
      drawn = Union(drawn, copy.clip);
      grown = true;
    }
  }
  return drawn;
}

bool AnyDrawn(const HeapVector<CellCopy>& copies) {
  for (const CellCopy& copy : copies) {
    if (copy.drawn) return true;
  }
  return false;
}

int64_t Area(const IntRect& r) { return int64_t{r.x1 - r.x0} * (r.y1 - r.y0); }

// A window cut at the raster's far edges: each part where it lies in the window, and where
// it lies in the raster.
struct WindowParts {
  int32_t count = 0;
  IntRect at[4];
  IntRect in_raster[4];
};

WindowParts SplitAtRasterEdges(const IntRect& w, int32_t width, int32_t height) {
  WindowParts parts;
  for (const int32_t oy : {0, height}) {
    for (const int32_t ox : {0, width}) {
      const IntRect part{std::max(w.x0, ox), std::max(w.y0, oy), std::min(w.x1, ox + width),
                         std::min(w.y1, oy + height)};
      if (part.x0 >= part.x1 || part.y0 >= part.y1) continue;
      parts.at[parts.count] = part;
      parts.in_raster[parts.count] = {part.x0 - ox, part.y0 - oy, part.x1 - ox, part.y1 - oy};
      ++parts.count;
    }
  }
  return parts;
}

// The pixels of `from` over `rect` (inside its rectangle) into `to` with their top left at
// (x, y); both buffers of one layout.
void CopyPixels(const PixelBuffer& from, const IntRect& rect, const PixelBuffer& to, int32_t x,
                int32_t y) {
  const size_t pixel = static_cast<size_t>(from.Layout().bytes_per_pixel);
  const size_t from_stride = static_cast<size_t>(from.StoredAlpha()->steps->row_stride);
  const size_t to_stride = static_cast<size_t>(to.StoredAlpha()->steps->row_stride);
  const IntRect& f = from.Rect();
  const IntRect& t = to.Rect();
  const size_t bytes = static_cast<size_t>(rect.x1 - rect.x0) * pixel;
  for (int32_t row = rect.y0; row < rect.y1; ++row) {
    const uint8_t* source = from.Data() + static_cast<size_t>(row - f.y0) * from_stride +
                            static_cast<size_t>(rect.x0 - f.x0) * pixel;
    uint8_t* target = to.Data() + static_cast<size_t>(y + row - rect.y0 - t.y0) * to_stride +
                      static_cast<size_t>(x - t.x0) * pixel;
    std::memcpy(target, source, bytes);
  }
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
  // A window that runs across the raster's far edge into the next period is drawn in parts,
  // each where it lies in the raster, and the parts are laid side by side; unless the parts
  // would draw more than the whole raster, which is then drawn instead.
  WindowParts parts;
  if (window.rect.x1 > plan.width || window.rect.y1 > plan.height) {
    parts = SplitAtRasterEdges(window.rect, plan.width, plan.height);
    int64_t area = 0;
    for (int32_t k = 0; k < parts.count; ++k) {
      const IntRect drawn = DrawnPart(copies, parts.in_raster[k]);
      if (AnyDrawn(copies)) area += Area(drawn);
    }
    if (area > Area(full)) {
      window = RepeatingRasterWindow{full, mapping, ImageWrap{plan.width, plan.height}};
      parts.count = 0;
    }
  }
  PixelBuffer* buffer = nullptr;
  ColorSpace& space = render.painter->Space();
  if (parts.count == 0) {
    window = WidenRepeatingRasterWindow(window, DrawnPart(copies, window.rect));
    GroupPainter* painter = CreateCellPainter(ctx, space, window.rect, buffer);
    for (const CellCopy& copy : copies) {
      if (!copy.drawn) continue;
      RenderPatternCell(render, cell, *painter, copy.tile, copy.clip, box, notifier, chain);
    }
  } else {
    CreateCellPainter(ctx, space, window.rect, buffer);
    for (int32_t k = 0; k < parts.count; ++k) {
      const IntRect& in_raster = parts.in_raster[k];
      const IntRect drawn = DrawnPart(copies, in_raster);
      if (!AnyDrawn(copies)) continue;
      PixelBuffer* part_buffer = nullptr;
      GroupPainter* painter = CreateCellPainter(ctx, space, drawn, part_buffer);
      for (const CellCopy& copy : copies) {
        if (!copy.drawn) continue;
        RenderPatternCell(render, cell, *painter, copy.tile, copy.clip, box, notifier, chain);
      }
      CopyPixels(*part_buffer, in_raster, *buffer, parts.at[k].x0, parts.at[k].y0);
    }
  }
  if (uncoloured != nullptr) RecolourThroughAlpha(*buffer, *uncoloured);
  PaintSource* source = CreateRepeatingImageSource(ctx, extent, *buffer, window.mapping,
                                                   plan.filtered, &window.wrap);
  return source != nullptr ? source : CreateEmptySource(ctx, extent);
}

}  // namespace scryva
