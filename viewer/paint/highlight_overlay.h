#pragma once
// The document's highlight over the page views: each page view's overlay holds the outline of
// the highlight on its page, captured when first needed, and paints it into the surface by
// exclusive or, so that painting it once more takes it off without rendering the page again.

#include <cstdint>

#include <optional>

#include "content/consumer/content_position.h"
#include "document/reflow/reflowed_page.h"
#include "runtime/chunked_sequence.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class SpanRegion;
class ViewState;
struct PageOverlay;

// The reflowed page that page `page` is shown as when its slot is reflowed, built on a miss;
// empty when it is shown as in the file. A reflowed page whose height differs from its slot's
// lays the view out again; one found not reflowable is shown as in the file from the next
// layout on and gives none. Errors of the build reach the caller.
ReflowedPageHandle GetPageReflowLayout(ViewState& state, int32_t page);

// The same for a slot placed at `placement` (none: shown as in the file).
ReflowedPageHandle GetReflowedPageAt(ViewState& state,
                                     const std::optional<ReflowPlacement>& placement);

// The position list that places a page's text where its reflowed page shows it; null for a
// page shown as in the file.
inline const ChunkedSequence<ContentRange>* ReflowPositions(const ReflowedPageHandle& page) {
  return page ? &page->groups : nullptr;
}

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
