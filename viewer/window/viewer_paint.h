#pragma once
// The application entries of a window's paint message and of the document window's size.

#include <cstdint>

namespace scryva {

class HostWindow;
class ViewerContext;

// Paints the window: the document window from the document view (the desk grey without
// one), the toolbar and bookmark-pane strips from their images, the bookmark tree's
// background; other windows paint themselves. No error leaves: a host call that throws while
// painting gives the target back and ends the paint.
void ViewerPaint(ViewerContext& context, HostWindow* window);
// The document window's new size goes to the document view, which lays out again.
void ViewerResizeDocumentWindow(ViewerContext& context, int32_t width, int32_t height);

}  // namespace scryva
