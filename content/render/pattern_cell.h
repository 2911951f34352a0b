#pragma once
// Drawing the content of a tiling pattern's cell into a painter.

#include "content/render/page_renderer.h"

namespace scryva {

class DisplayList;
class GroupPainter;

// Replays `cell` (the pattern stream's recorded content) through a page renderer of its own
// into `target`, with `tile` as the base matrix (pattern space to device), clipped to `clip`
// (device pixels). `chain` names the patterns being drawn, this one first.
void RenderPatternCell(RenderContext& outer, DisplayList& cell, GroupPainter& target,
                       const FixedMatrix& tile, const IntRect& clip, RenderNotifier& notifier,
                       const PageRenderer::PatternChain* chain);

}  // namespace scryva
