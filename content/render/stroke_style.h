#pragma once
// A stroke's coverage from the stroke values of a graphics state, handed over as plain values
// so that renderer code needs none of the stroker's own records.

#include <cstddef>
#include <cstdint>

#include "raster/packed_path.h"
#include "raster/paint_extent.h"
#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

class EngineContext;
class PaintSource;

struct StrokeStyle {
  Fixed line_width = kFixedOne;
  Fixed miter_limit = 10 * kFixedOne;
  int32_t line_join = 0;
  int32_t line_cap = 0;
  const Fixed* dashes = nullptr;
  size_t dash_count = 0;
  Fixed dash_phase = 0;
};

// The coverage of the stroked path inside the extent (on the current task's transient arena).
PaintSource* CreateStyledStrokeCoverage(EngineContext& ctx, const PaintExtent& extent,
                                        PackedPath::Iterator begin, PackedPath::Iterator end,
                                        const StrokeStyle& style, const FixedMatrix& matrix,
                                        const FixedMatrix* inverse);

}  // namespace scryva
