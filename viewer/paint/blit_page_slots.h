#pragma once
// Painting the document window from the page views' surfaces: each visible cell shows its
// page's surface (scaled to the page's place when the view was zoomed since it was drawn) on
// a white page inside a grey cell. Nothing is rendered here.

#include "runtime/fixed_rect.h"

namespace scryva {

class DrawingTarget;
class ViewState;

// Paints every cell of the view's grid that meets `clip` (window pixels).
void BlitPageSlots(ViewState& state, DrawingTarget& target, const IntRect& clip);

}  // namespace scryva
