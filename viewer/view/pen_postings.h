#pragma once
// The pen's events on their way to a document view. A pen down is posted as an item that
// the view's task runs under the view lock; moves that arrive before it has run are merged
// into it (only the last point counts), later ones become the view's pending move; a pen up
// or a lost capture is posted only while a pen down is pending or the pen is down. All go
// through the posting protocol of the commands.

#include <cstdint>

#include "viewer/view/pen_handlers.h"

namespace scryva {

class RenderedDocumentView;

// A mode of -1 takes the view's default pen mode when the item runs.
void EnqueuePenDown(RenderedDocumentView& view, int32_t mode, int32_t x, int32_t y);
void EnqueuePenMove(RenderedDocumentView& view, int32_t x, int32_t y);
void EnqueuePenUp(RenderedDocumentView& view, int32_t x, int32_t y);
void EnqueueCaptureLost(RenderedDocumentView& view);

}  // namespace scryva
