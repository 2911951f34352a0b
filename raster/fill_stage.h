#pragma once
// The glue that turns a filled path into a premultiplied paint: coverage times colour, through
// the constant alpha, ready to be composited into a painter.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "raster/packed_path.h"
#include "raster/paint_extent.h"
#include "raster/paint_source.h"

namespace scryva {

class EngineContext;
class GroupPainter;

// The path's coverage (nonzero or even-odd) times the paint, written into `destination` a
// row at a time.
PaintSource* CreatePathFillStage(EngineContext& ctx, const PaintExtent& extent,
                                 PackedPath::Iterator begin, PackedPath::Iterator end,
                                 const FixedMatrix& matrix, const FixedMatrix* inverse,
                                 bool even_odd, const PlaneTriple& destination,
                                 PaintSource& paint);

// A fill of one colour (its components as bytes, in the painter's colour space) through a
// constant alpha (16.16, clamped into [0, 1.0]) and a blend mode (Normal outside 1 to 11),
// composited into the painter.
void FillPathInto(EngineContext& ctx, GroupPainter& painter, PackedPath::Iterator begin,
                  PackedPath::Iterator end, const FixedMatrix& matrix, bool even_odd,
                  const uint8_t* colour, Fixed constant_alpha, int32_t blend_mode);
// The same through a coverage source made over the painter's extent (CreatePathCoverage, or
// any source of its runs): FillPathInto's road for every path that is not an axis-aligned
// rectangle.
void FillCoverageInto(EngineContext& ctx, GroupPainter& painter, PaintSource& coverage,
                      const uint8_t* colour, Fixed constant_alpha, int32_t blend_mode);

}  // namespace scryva
