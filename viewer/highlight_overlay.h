#pragma once
// The document's highlight over the page views: each page view's overlay holds the outline of
// the highlight on its page, captured when first needed, and paints it into the surface by
// exclusive or, so that painting it once more takes it off without rendering the page again.

#include <cstdint>

#include "content/consumer/content_position.h"
#include "runtime/chunked_sequence.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class SpanRegion;
class ViewState;
struct PageOverlay;

// The position list of page `page` when the view shows it reflowed; null when it is shown as
// in the file. The view keeps no reflowed pages of its own yet, so this is always null.
const ChunkedSequence<ContentRange>* GetPageReflowLayout(ViewState& state, int32_t page);

// Captures the highlight's outline on the overlay's page again when it is marked to be; with
// no highlight the overlay keeps no outline. Call with the overlay's lock held.
void UpdateSelectionCapture(PageOverlay& overlay);

// Paints the overlay's outline into its page view's surface, only inside `target` (slot
// pixels) and the region's spans (null: everywhere), and repaints the window there. Nothing
// without a surface or an outline. Call with the page view's surface lock and the overlay's
// lock held.
void PaintHighlightOverlay(PageOverlay& overlay, const IntRect& target, const SpanRegion* region);

// The same over the page view's whole surface.
void PaintHighlightOverlayOnSurface(PageOverlay& overlay);

// The overlay's part of the zoom rectangle the pen drags (window orientation): the rectangle
// within the overlay's page grown by one pixel on every side (so that a rectangle touching
// the page's edge still marks it), relative to the page's mapped top-left corner; empty when
// the zoom rectangle is, or misses the page.
void SetOverlayZoomRect(PageOverlay& overlay, const WideRect& zoom_rect);

}  // namespace scryva
