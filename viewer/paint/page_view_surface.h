#pragma once
// Keeping a page view's surface in step with its slot while a render draws it: which part of
// the slot must be drawn, the surface moved with a scroll (only the uncovered strips cleared)
// or remade for a new key (the old pixels stretched into it as a preview), and the check that
// the render still matches the view.

#include "runtime/fixed_rect.h"

namespace scryva {

class PageLayout;
class PageView;
class ViewerHost;
class ViewSurface;
struct LookAheadMargins;

// The part of the slot (window orientation, slot pixels) the render must draw: the visible
// part grown by the margins when the surface does not show the render's key or no render
// ever completed; else what is newly visible plus what is drawn less far than the last
// complete render (empty when the surface already shows everything).
IntRect PageViewRenderArea(const PageView& view, const PageLayout& layout,
                           const LookAheadMargins& margins);

// Fits the surface to the view's visible part for its key, under the surface lock: a new
// white surface the first time; the same one scrolled, its uncovered strips white, when the
// key is the same and only the place moved; else a new white one with the old pixels
// stretched in when the orientation is the same. The progress map follows.
void PreparePageViewSurface(PageView& view, ViewerHost& host);

// Throws the supersession error when the page's current key differs from the render's or
// the render's visible part no longer holds what the slot shows now.
void CheckRenderStillCurrent(PageView& view, const PageLayout& layout);

// Fills the part of the surface inside `rect` with white (on the main task).
void FillSurfaceWhite(ViewSurface& surface, const IntRect& rect);

}  // namespace scryva
