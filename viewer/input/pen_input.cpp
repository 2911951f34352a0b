#include "viewer/input/pen_input.h"

#include "runtime/try_frame.h"
#include "viewer/host/host_window.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/command_functors.h"
#include "viewer/view/pen_postings.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/window/child_window_layout.h"
#include "viewer/window/window_operations.h"

namespace scryva {
namespace {

// Posts to the view with any error of the posting dropped.
template <class Post>
void PostPen(ViewerSession& session, Post post) {
  RenderedDocumentView* view = SessionDocumentView(session);
  if (view == nullptr) return;
  TryRun(session.Engine(), [&] { post(*view); });
}

void LayOutForMainWindow(ViewerSession& session) {
  HostWindow* main = session.Window(kMainWindow);
  if (main == nullptr) return;
  const IntRect rect = main->GetRect();
  LayoutChildWindows(session, rect.x1 - rect.x0, rect.y1 - rect.y0);
}

}  // namespace

void HandlePenDown(ViewerSession& session, int32_t x, int32_t y, HostWindow* window,
                   bool double_tap) {
  if (window != nullptr && window == session.Window(kPaneStrip)) {
    session.pane_drag_origin = y;
    session.pane_splitter_drag = true;
    return;
  }
  if (window == nullptr) return;
  const bool on_document = window == session.Window(kDocumentWindow);
  if (on_document) {
    if (double_tap && IsFullScreenActive(session)) {
      SetFullScreenState(session, false);
      return;
    }
    PostPen(session, [&](RenderedDocumentView& view) { EnqueuePenDown(view, -1, x, y); });
  }
  // The recorded focus window may be stale: a tapped tree takes the focus itself. Giving the
  // focus to the window that has it changes nothing, so the tapped window always gets it.
  if (on_document || window == session.Window(kBookmarkTree)) {
    session.windows[kFocusWindow] = window;
    window->Focus();
  }
}

void HandlePenMove(ViewerSession& session, int32_t x, int32_t y, HostWindow* window) {
  if (window == nullptr) return;
  if (window == session.Window(kPaneStrip)) {
    if (!session.pane_splitter_drag || y == session.pane_drag_origin) return;
    session.pane_split_position += y - session.pane_drag_origin;
    session.pane_drag_origin = y;
    LayOutForMainWindow(session);
    return;
  }
  if (window == session.Window(kDocumentWindow)) {
    PostPen(session, [&](RenderedDocumentView& view) { EnqueuePenMove(view, x, y); });
  }
}

void HandlePenUp(ViewerSession& session, int32_t x, int32_t y, HostWindow* window) {
  if (window == nullptr) return;
  if (window == session.Window(kPaneStrip)) {
    session.pane_splitter_drag = false;
    return;
  }
  if (window == session.Window(kDocumentWindow)) {
    PostPen(session, [&](RenderedDocumentView& view) { EnqueuePenUp(view, x, y); });
  }
}

void HandleCaptureLost(ViewerSession& session) {
  // The pen's up may never reach the strip now: a drag left on would move the split with the
  // pen up.
  session.pane_splitter_drag = false;
  PostPen(session, [](RenderedDocumentView& view) { EnqueueCaptureLost(view); });
}

void ViewerPenDown(ViewerContext& context, int32_t x, int32_t y, HostWindow* window) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] { HandlePenDown(session, x, y, window, false); });
}

void ViewerPenDoubleTap(ViewerContext& context, int32_t x, int32_t y, HostWindow* window) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] { HandlePenDown(session, x, y, window, true); });
}

void ViewerPenMove(ViewerContext& context, int32_t x, int32_t y, HostWindow* window) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] { HandlePenMove(session, x, y, window); });
}

void ViewerPenUp(ViewerContext& context, int32_t x, int32_t y, HostWindow* window) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] { HandlePenUp(session, x, y, window); });
}

void ViewerCaptureLost(ViewerContext& context) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] { HandleCaptureLost(session); });
}

int32_t ViewerResize(ViewerContext& context, HostWindow* window, int32_t width, int32_t height) {
  ViewerSession& session = context.Session();
  if (window == nullptr || window != session.Window(kMainWindow)) return 0;
  RunApplicationEntry(session.ctx, [&] { LayoutChildWindows(session, width, height); });
  return 1;
}

}  // namespace scryva
