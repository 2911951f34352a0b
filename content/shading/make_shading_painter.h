#pragma once
// The last step of every shading builder: the painter's paint, clipped to its BBox.

#include "content/shading/shading_painter.h"
#include "raster/paint_source.h"
#include "raster/pixel_layout.h"

namespace scryva {

// Null for a missing or disabled painter; the paint itself when the painter has no clip path;
// otherwise the paint through the coverage of the clip path mapped by the context's matrix,
// staged in a buffer of `layout` over the device area.
PaintSource* MakeShadingPainter(const ShadingPaintContext& context, const PixelLayout& layout,
                                ShadingPainter* painter, PaintSource* paint);

}  // namespace scryva
