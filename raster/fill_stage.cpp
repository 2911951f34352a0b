#include "raster/fill_stage.h"

#include <algorithm>

#include "raster/axis_rect_coverage.h"
#include "raster/blend_formulas.h"
#include "raster/byte_math.h"
#include "raster/constant_sources.h"
#include "raster/coverage_source.h"
#include "raster/group_painter.h"
#include "raster/rect_fill_painter.h"
#include "raster/stage_assembly.h"

namespace scryva {

PaintSource* CreatePathFillStage(EngineContext& ctx, const PaintExtent& extent,
                                 PackedPath::Iterator begin, PackedPath::Iterator end,
                                 const FixedMatrix& matrix, const FixedMatrix* inverse,
                                 bool even_odd, const PlaneTriple& destination,
                                 PaintSource& paint) {
  PaintSource* coverage = CreateFillCoverage(ctx, extent, begin, end, matrix, inverse, even_odd);
  return CreateMaskedPaintStage(ctx, extent, destination, *coverage, paint);
}

void FillPathInto(EngineContext& ctx, GroupPainter& painter, PackedPath::Iterator begin,
                  PackedPath::Iterator end, const FixedMatrix& matrix, bool even_odd,
                  const uint8_t* colour, Fixed constant_alpha, int32_t blend_mode) {
  const PaintExtent& extent = painter.Extent();
  AxisRectCoverage* rect = CreateAxisRectCoverage(ctx, extent, begin, end, matrix, kGridFine);
  if (rect == nullptr) {
    FillCoverageInto(ctx, painter,
                     *CreatePathCoverage(ctx, extent, begin, end, matrix, nullptr, even_odd),
                     colour, constant_alpha, blend_mode);
    return;
  }
  // A Normal rectangle in three colours goes straight into 4-byte pixels, when the painter
  // has them: B, G, R and alpha of the paint, premultiplied as the paint source below is.
  if (BlendFunctionFor(blend_mode, false) == nullptr && painter.Space().ComponentCount() == 3) {
    const Fixed alpha = std::clamp<Fixed>(constant_alpha, 0, kFixedOne);
    const int32_t a = alpha >= kFixedOne ? 255 : FixedToByte(alpha);
    const auto times_alpha = [&](int32_t c) {
      return static_cast<uint8_t>(alpha >= kFixedOne ? c : Div255(a * c));
    };
    const uint8_t paint[4] = {times_alpha(colour[2]), times_alpha(colour[1]),
                              times_alpha(colour[0]), static_cast<uint8_t>(a)};
    if (PaintAxisRectInPlace(ctx, painter, *rect, paint)) return;
  }
  FillCoverageInto(ctx, painter, *rect, colour, constant_alpha, blend_mode);
}

void FillCoverageInto(EngineContext& ctx, GroupPainter& painter, PaintSource& coverage,
                      const uint8_t* colour, Fixed constant_alpha, int32_t blend_mode) {
  const PaintExtent& extent = painter.Extent();
  const int32_t n = painter.Space().ComponentCount();
  const PixelLayout rows = PixelLayout::InitColorOnly(n);
  const Fixed alpha = std::clamp<Fixed>(constant_alpha, 0, kFixedOne);
  PaintSource* paint = nullptr;
  if (alpha >= kFixedOne) {
    paint = CreateByteColorSource(ctx, extent, {colour, static_cast<size_t>(n)});
  } else {
    // The colour premultiplied by the constant alpha once, instead of a multiply per pixel:
    // the same bytes a mask stage of that alpha would give.
    const int32_t a = FixedToByte(alpha);
    uint8_t premultiplied[32] = {};
    const int32_t count = std::min<int32_t>(n, 32);
    for (int32_t k = 0; k < count; ++k) {
      premultiplied[k] = static_cast<uint8_t>(Div255(a * colour[k]));
    }
    const PlaneCursor& c =
        *CreateByteColorSource(ctx, extent, {premultiplied, static_cast<size_t>(count)})
             ->entries[0]
             .color;
    const PlaneCursor& m = *CreateConstantByteSource(ctx, extent, alpha)->entries[0].alpha;
    const PlaneDescriptor colour_plane{c.data, c.origin, c.steps};
    const PlaneDescriptor alpha_plane{m.data, m.origin, m.steps};
    paint = CreatePlanarSource(ctx, extent, &alpha_plane, &alpha_plane, &colour_plane);
  }
  PaintSource* fill = CreateMaskedPaintStage(
      ctx, extent, CreateArenaPixelBuffer(ctx, rows, extent), coverage, *paint);
  // Outside the coverage's bounds nothing is painted: only the bounds are composited.
  const IntRect& b = fill->bounds;
  const IntRect& e = extent.rect;
  const IntRect covered{std::max(b.x0, e.x0), std::max(b.y0, e.y0), std::min(b.x1, e.x1),
                        std::min(b.y1, e.y1)};
  if (covered.x0 >= covered.x1 || covered.y0 >= covered.y1) return;
  CompositePaintInto(ctx, painter, MakePaintExtent(covered), *fill, blend_mode);
}

}  // namespace scryva
