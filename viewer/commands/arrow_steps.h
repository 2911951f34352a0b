#pragma once
// The arrow keys' steps of a document view: one line (half an inch) that way, with the pages
// rendered ahead by an inch and a half in that direction only, so that a step covers the same
// physical distance on every screen.

#include <cstdint>

namespace scryva {

class RenderedDocumentView;

// The look-ahead of a step: 3/2 of the screen's dots per inch, truncated toward zero.
int32_t ArrowStepLookAhead(int32_t dpi);

void StepViewLeft(RenderedDocumentView& view);
void StepViewUp(RenderedDocumentView& view);
void StepViewRight(RenderedDocumentView& view);
void StepViewDown(RenderedDocumentView& view);

// The same in the form the key entries post (the byte is not used).
void StepViewLeftCallback(RenderedDocumentView& view, uint8_t unused);
void StepViewUpCallback(RenderedDocumentView& view, uint8_t unused);
void StepViewRightCallback(RenderedDocumentView& view, uint8_t unused);
void StepViewDownCallback(RenderedDocumentView& view, uint8_t unused);

}  // namespace scryva
