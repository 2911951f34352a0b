// Tiling patterns: the cell rendered once into an oversampled raster that is repeated over the
// painted area, or, when that raster would be too large, the cell's content drawn for every
// tile that meets the area into a layer whose result is the paint.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "content/display_list/display_list.h"
#include "content/render/page_renderer.h"
#include "content/render/pattern_cell.h"
#include "content/render/pattern_underlying_color.h"
#include "content/render/prerendered_cell.h"
#include "content/render/render_context.h"
#include "content/render/tiling_cell_plan.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_object.h"
#include "raster/alpha_recolour.h"
#include "raster/constant_sources.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {

namespace {

// The most cells one pattern paint replays. Each replay runs the whole cell content, so a
// tiny step over a large area (an XStep of 0.01 across a page asks for billions) would never
// finish; 4,096 keeps the worst paint to a few thousand short replays, and covers a page
// tiled by cells down to about a centimetre. Beyond it the pattern is skipped and reported.
// A pre-rendered cell replays the copies whose BBox reaches into one step, ceil(BBox / step)
// along each axis, under the same cap: a BBox of a thousand steps is as bad as a page of
// tiles.
constexpr int64_t kMaxTileReplays = 4096;

FixedRect ReadPatternBBox(EngineContext& ctx, const PdfObject& pattern) {
  const PdfObject box = pattern.Get("BBox");
  if (box.Type() != kValueArray || box.Count() < 4) ThrowRuntimeError(ctx, kMalformed);
  const Fixed x0 = box.FixedAt(0);
  const Fixed y0 = box.FixedAt(1);
  const Fixed x1 = box.FixedAt(2);
  const Fixed y1 = box.FixedAt(3);
  return FixedRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

FixedMatrix ReadCellMatrix(EngineContext& ctx, const PdfObject& pattern) {
  const PdfObject entry = pattern.Get("Matrix");
  if (entry.IsNull()) return kIdentityMatrix;
  if (entry.Type() != kValueArray || entry.Count() < 6) ThrowRuntimeError(ctx, kMalformed);
  return FixedMatrix{entry.FixedAt(0), entry.FixedAt(1), entry.FixedAt(2),
                     entry.FixedAt(3), entry.FixedAt(4), entry.FixedAt(5)};
}

// The tile indices k whose interval [k step + lo, k step + hi] meets [from, to].
void TileIndexRange(double from, double to, double lo, double hi, double step, int64_t& first,
                    int64_t& end) {
  first = static_cast<int64_t>(std::floor((from - hi) / step)) + 1;
  end = static_cast<int64_t>(std::ceil((to - lo) / step));
  if (end < first) end = first;
}

}  // namespace

PaintSource* PageRenderer::CreateTilingPaint(const IntRect& rect, bool stroke,
                                             const PdfObject& pattern, GroupPainter*& cells) {
  EngineContext& ctx = Context();
  const PaintExtent extent = MakePaintExtent(rect);
  const int32_t paint_type = pattern.GetInt("PaintType");
  const int32_t tiling_type = pattern.GetInt("TilingType");
  if (paint_type < 1 || paint_type > 2 || tiling_type < 1 || tiling_type > 3) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  const Fixed xstep = pattern.GetFixed("XStep");
  const Fixed ystep = pattern.GetFixed("YStep");
  if (xstep == 0 || ystep == 0) ThrowRuntimeError(ctx, kMalformed);
  const FixedRect box = ReadPatternBBox(ctx, pattern);
  const FixedMatrix cell_matrix = ReadCellMatrix(ctx, pattern);
  // A pattern whose cell is being drawn already, here or further out, is not drawn again.
  const PdfValue* identity = &pattern.Value();
  for (const PatternChain* p = patterns_; p != nullptr; p = p->outer) {
    if (p->pattern == identity) return CreateEmptySource(ctx, extent);
  }
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return CreateEmptySource(ctx, extent);
  const FixedMatrix m = ::scryva::ConcatMatrix(cell_matrix, PatternBaseMatrix());
  const std::optional<FixedMatrix> inverse = InvertMatrix(m);
  if (!inverse) return CreateEmptySource(ctx, extent);
  if (State().resources == nullptr) ThrowRuntimeError(ctx, kMalformed);
  // An uncoloured cell gives only a shape, painted in the colour given beside the pattern.
  PaintColor colour;
  std::span<const uint8_t> colour_bytes;
  if (paint_type == 2) {
    colour = MakeUnderlyingPatternColor(ctx, State(), *render_.colors, render_.painter->Space(),
                                        stroke);
    if (!colour.paints) return nullptr;
    colour_bytes = {colour.bytes, static_cast<size_t>(colour.count)};
  }
  const std::span<const uint8_t>* uncoloured = paint_type == 2 ? &colour_bytes : nullptr;
  const double sx = std::fabs(FixedToDouble(xstep));
  const double sy = std::fabs(FixedToDouble(ystep));
  const ContentScopeHandle scope = MakeNestedScope(*State().resources, pattern);
  Arena& arena = ctx.CurrentTask().TransientArena();
  const PatternChain chain{identity, patterns_};
  const int32_t channels = render_.painter->Space().ComponentCount() + 1;
  const TilingCellPlan plan = PlanPatternCellRaster(box, sx, sy, m, channels);
  if (plan.prerendered) {
    if (plan.copies_x > kMaxTileReplays || plan.copies_y > kMaxTileReplays ||
        plan.copies_x * plan.copies_y > kMaxTileReplays) {
      return nullptr;
    }
    DisplayList* cell = arena.New<DisplayList>(ctx, scope);
    return CreatePrerenderedCellPaint(render_, *cell, plan, box, sx, sy, extent, notifier_,
                                      &chain, uncoloured);
  }
  // The area in pattern space, and the tiles whose BBox meets it. The sign of a step does
  // not change which tiles those are.
  const FixedRect area = TransformRectBounds(IntRectToFixed(rect), *inverse);
  int64_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  TileIndexRange(FixedToDouble(area.x0), FixedToDouble(area.x1), FixedToDouble(box.x0),
                 FixedToDouble(box.x1), sx, i0, i1);
  TileIndexRange(FixedToDouble(area.y0), FixedToDouble(area.y1), FixedToDouble(box.y0),
                 FixedToDouble(box.y1), sy, j0, j1);
  if ((i1 - i0) > kMaxTileReplays || (j1 - j0) > kMaxTileReplays ||
      (i1 - i0) * (j1 - j0) > kMaxTileReplays) {
    return nullptr;
  }
  // Coloured tiles are drawn into a group over the target and composed through the coverage;
  // uncoloured ones into a transparent layer that is recoloured and painted like a colour.
  PixelBuffer* buffer = nullptr;
  GroupPainter* layer = uncoloured != nullptr
                            ? CreateCellPainter(ctx, render_.painter->Space(), rect, buffer)
                            : CreateGroupPainter(ctx, *render_.painter, extent, true, 0);
  DisplayList* cell = arena.New<DisplayList>(ctx, scope);
  for (int64_t j = j0; j < j1; ++j) {
    for (int64_t i = i0; i < i1; ++i) {
      const double tx = static_cast<double>(i) * sx;
      const double ty = static_cast<double>(j) * sy;
      if (std::fabs(tx) > 30000 || std::fabs(ty) > 30000) continue;
      const FixedMatrix shift{kFixedOne, 0, 0, kFixedOne, static_cast<Fixed>(tx * kFixedOne),
                              static_cast<Fixed>(ty * kFixedOne)};
      const FixedMatrix tile = ::scryva::ConcatMatrix(shift, m);
      // The cell draws only inside its BBox (its device bounds here), and inside the area.
      const std::optional<IntRect> device = TransformRectToPixels(box, tile);
      if (!device) continue;
      const IntRect clip = IntersectRect(*device, rect);
      if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
      RenderPatternCell(render_, *cell, *layer, tile, clip, box, notifier_, &chain);
    }
  }
  if (uncoloured == nullptr) {
    cells = layer;
    return nullptr;
  }
  RecolourThroughAlpha(*buffer, *uncoloured);
  return CellBufferSource(ctx, extent, *buffer);
}

}  // namespace scryva
