#pragma once
// The posting entries of the user interface: each describes one change of the document view
// as a command functor and hands it to the run-or-post wrapper of its shape, so that the
// change is made on the view's task, under the view lock, and followed by the view's update.
// Entries that need a document view do nothing without one.

#include <cstdint>

namespace scryva {

class HostWindow;
class RenderedDocumentView;
class ViewerSession;

// The session's document view when it is the rendered one, else null.
RenderedDocumentView* SessionDocumentView(ViewerSession& session);

// --- Pages. First and last page ignore a key from a window other than the document window
// (no window: a menu or soft key).
void PostNextPage(ViewerSession& session, HostWindow* source);
void PostPreviousPage(ViewerSession& session, HostWindow* source);
void PostFirstPage(ViewerSession& session, HostWindow* source);
void PostLastPage(ViewerSession& session, HostWindow* source);
void PostGoToPage(RenderedDocumentView& view, int32_t page_index);

// --- Zoom, rotation and layout mode. Rotation and layout-mode postings drop any error.
void PostZoomIn(ViewerSession& session);
void PostZoomOut(ViewerSession& session);
void PostSetZoomMode(RenderedDocumentView& view, int32_t zoom_mode, int32_t scale);
void PostRotateLeft(ViewerSession& session);
void PostRotateRight(ViewerSession& session);
void PostSetLayoutMode(ViewerSession& session, int32_t layout_mode);

// --- Scrolling. Bar values are clamped first (ClampScrollBarValues).
void PostHorizontalScrollPosition(RenderedDocumentView& view, int32_t position, int32_t page,
                                  int32_t range);
void PostVerticalScrollPosition(RenderedDocumentView& view, int32_t position, int32_t page,
                                int32_t range);
void PostScrollLeft(RenderedDocumentView& view, int64_t distance);
void PostScrollRight(RenderedDocumentView& view, int64_t distance);
void PostScrollUp(RenderedDocumentView& view, int64_t distance);
void PostScrollDown(RenderedDocumentView& view, int64_t distance);

// --- The line and page steps, measured from the screen and the view at the moment of the
// call.
void ViewerLineUp(ViewerSession& session);
void ViewerLineDown(ViewerSession& session);
void ViewerLineLeft(ViewerSession& session);
void ViewerLineRight(ViewerSession& session);
void ViewerPageUp(ViewerSession& session);
void ViewerPageDown(ViewerSession& session);
void ViewerPageLeft(ViewerSession& session);
void ViewerPageRight(ViewerSession& session);

// Quick Zoom: the pen's next drag draws a zoom rectangle, or pans again.
void PostToggleZoomRectangleMode(ViewerSession& session);

}  // namespace scryva
