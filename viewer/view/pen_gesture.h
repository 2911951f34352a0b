#pragma once
// What a document view does with the pen, on the view's task under the view lock. In pan
// mode (0) the page point under the pen at its down is held under the pen while it moves (the
// pages are rendered ahead on the side the drag uncovers), and a tap clears the found text;
// in zoom-rectangle mode (2) the pen draws a dashed rectangle from its down point, and the up
// zooms to it (Quick Zoom acts once). A lost capture ends the drag where it is.

#include <cstdint>

namespace scryva {

class RenderedDocumentView;

void PenDown(RenderedDocumentView& view, int32_t mode, int32_t x, int32_t y);
void PenMove(RenderedDocumentView& view, int32_t x, int32_t y);
void PenUp(RenderedDocumentView& view, int32_t x, int32_t y);
// Nothing unless the pen is down: a zoom rectangle is taken off the pages, a drag anchor
// dropped, and the view stays where it is.
void CancelPenGesture(RenderedDocumentView& view);

}  // namespace scryva
