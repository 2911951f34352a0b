#pragma once
// Drawing the content of a tiling pattern's cell into a painter.

#include "content/render/page_renderer.h"
#include "raster/paint_extent.h"

namespace scryva {

class ColorSpace;
class DisplayList;
class PaintSource;
class GroupPainter;
class PixelBuffer;

// Replays `cell` (the pattern stream's recorded content) through a page renderer of its own
// into `target`, with `tile` as the base matrix (pattern space to device), clipped to `clip`
// (device pixels) and to `box` (pattern space; exactly, also when the tile matrix turns it).
// `chain` names the patterns being drawn, this one first.
void RenderPatternCell(RenderContext& outer, DisplayList& cell, GroupPainter& target,
                       const FixedMatrix& tile, const IntRect& clip, const FixedRect& box,
                       RenderNotifier& notifier, const PageRenderer::PatternChain* chain);

// A painter over `rect` in `space` whose buffer starts transparent and holds premultiplied
// colour: what cells are drawn into, so that the buffer alone is the paint (no page below
// it to take out). On the current task's transient arena; `buffer` receives its buffer.
GroupPainter* CreateCellPainter(EngineContext& ctx, ColorSpace& space, const IntRect& rect,
                                PixelBuffer*& buffer);

// The planes of a cell painter's buffer as a paint: its alpha as shape and alpha.
PaintSource* CellBufferSource(EngineContext& ctx, const PaintExtent& extent,
                              const PixelBuffer& buffer);

}  // namespace scryva
