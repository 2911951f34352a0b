#pragma once
// Stroking a path: the driver reads it subpath by subpath, chooses between an outline, dashes
// and hairlines, and hands back what a stroke paints.

#include <cstdint>

#include "runtime/fixed_matrix.h"
#include "raster/coverage_source.h"
#include "raster/packed_path.h"
#include "raster/paint_extent.h"
#include "raster/stroke_params.h"

namespace scryva {

class EngineContext;

enum class StrokeKind : int32_t {
  kHairline = 0,        // nothing was built: the path itself is drawn as hairlines
  kDashedHairline = 1,  // the output holds the dashes' centre lines, drawn as hairlines
  kOutline = 2,         // the output holds the stroke's outline, filled with the nonzero rule
};

// Strokes the path (in user space) into `out`, in user space. Strokes thinner than 0.3 device
// pixel are hairlines; strokes wider than 90 units are computed at a scale (runtime code 6
// when none brings them below 90). `device_clip` bounds what must be drawn.
StrokeKind StrokePathToOutline(EngineContext& ctx, const StrokeParams& params,
                               const IntRect& device_clip, const FixedMatrix& m,
                               PackedPath::Iterator begin, PackedPath::Iterator end,
                               PackedPath& out);

// The coverage of the stroked path inside the extent, on the current task's transient arena.
CoverageSource* CreateStrokeCoverage(EngineContext& ctx, const PaintExtent& extent,
                                     PackedPath::Iterator begin, PackedPath::Iterator end,
                                     const StrokeParams& params, const FixedMatrix& m,
                                     const FixedMatrix* inverse);

}  // namespace scryva
