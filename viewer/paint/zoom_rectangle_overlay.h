#pragma once
// The dashed rectangle the pen drags over the pages to zoom to. Each page view's overlay holds
// the rectangle's part over its page; it is written into the page view's surface by exclusive
// or with white, so that writing it a second time takes it off and the page is never rendered
// again for it.

#include <vector>

#include "raster/device_output.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class SpanRegion;
class ViewState;
struct PageOverlay;

// The pixels of the dashed outline of `rect` (two on, two off, starting at its top-left
// corner and running clockwise), each once; none for an empty rectangle.
std::vector<RasterPoint> DashedOutlinePixels(const IntRect& rect);

// Writes the overlay's rectangle into its page view's surface, only inside `area` (slot
// pixels) and the region's spans (null: everywhere), and marks the window there as dirty.
// Nothing without a surface or with an empty rectangle. Call with the page view's surface
// lock held.
void DrawZoomRectangle(PageOverlay& overlay, const IntRect& area, const SpanRegion* region);

// The same over the page view's whole surface.
void RedrawZoomRectangle(PageOverlay& overlay);

// The zoom rectangle changes: the old one is written once more over every page view of the
// grid (which takes it off), each overlay takes its part of `zoom_rect`, and the new one is
// written. The window is repainted once, at the caller's flush.
void ReplaceZoomRectangle(ViewState& state, const WideRect& zoom_rect);

}  // namespace scryva
