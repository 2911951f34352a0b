#pragma once
// A tiling pattern's cell rendered once into an oversampled raster, repeated over the paint.

#include <span>

#include "content/render/page_renderer.h"
#include "content/render/tiling_cell_plan.h"

namespace scryva {

class DisplayList;
class PaintSource;

// Renders every copy of the cell (`box` in pattern space, lattice steps `step_x`, `step_y`,
// their magnitudes) that reaches into the plan's raster, then returns a source repeating the
// raster over `extent`. With `uncoloured` set, the cell's coverage paints those colour bytes
// (the target painter's space). The plan must be pre-rendered.
PaintSource* CreatePrerenderedCellPaint(RenderContext& render, DisplayList& cell,
                                        const TilingCellPlan& plan, const FixedRect& box,
                                        double step_x, double step_y, const PaintExtent& extent,
                                        RenderNotifier& notifier,
                                        const PageRenderer::PatternChain* chain,
                                        const std::span<const uint8_t>* uncoloured);

}  // namespace scryva
