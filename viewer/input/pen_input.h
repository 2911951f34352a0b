#pragma once
// The pen and the main window's size as the application's window procedure hands them to the
// viewer. On the pane strip the pen drags the split between bookmark tree and document; on the
// document window its events go to the document view's task (a double tap in full screen only
// leaves full screen). Errors of the posting are dropped: a lost pen event leaves the view as
// it was.

#include <cstdint>

namespace scryva {

class HostWindow;
class ViewerContext;
class ViewerSession;

void HandlePenDown(ViewerSession& session, int32_t x, int32_t y, HostWindow* window,
                   bool double_tap);
void HandlePenMove(ViewerSession& session, int32_t x, int32_t y, HostWindow* window);
void HandlePenUp(ViewerSession& session, int32_t x, int32_t y, HostWindow* window);
// The pen's capture went elsewhere: a splitter drag ends, a drag on the document ends where
// it is.
void HandleCaptureLost(ViewerSession& session);

// Application entries.
void ViewerPenDown(ViewerContext& context, int32_t x, int32_t y, HostWindow* window);
void ViewerPenDoubleTap(ViewerContext& context, int32_t x, int32_t y, HostWindow* window);
void ViewerPenMove(ViewerContext& context, int32_t x, int32_t y, HostWindow* window);
void ViewerPenUp(ViewerContext& context, int32_t x, int32_t y, HostWindow* window);
void ViewerCaptureLost(ViewerContext& context);
// The main window's client size changed: the windows are laid out again and the answer is 1;
// any other window answers 0.
int32_t ViewerResize(ViewerContext& context, HostWindow* window, int32_t width, int32_t height);

}  // namespace scryva
