#include "viewer/window/viewer_paint.h"

#include "viewer/host/drawing_target.h"
#include "viewer/host/host_window.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/button_image.h"
#include "viewer/session/drawing_target_scope.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva {

namespace {

constexpr RgbColor kDeskGrey{128, 128, 128};
constexpr RgbColor kBookmarkTreeBlue{200, 200, 255};

// The window's button image, its rows from `top` on, stretched over the whole window.
void StretchButtonImage(DrawingTarget& target, const ButtonImage& image, int32_t top,
                        const IntRect& all) {
  target.StretchCopy(*image.normal, 0, top, image.width, image.height, all.x0, all.y0, all.x1,
                     all.y1);
}

// The bookmark-pane strip shows its whole image while the pane is open; closed, only its
// last rows, as many as the strip's share of the pane unit.
int32_t PaneStripTop(const ViewerSession& session, int32_t height) {
  if (session.pane_shown || session.pane_unit <= 0) return 0;
  const int64_t shown = int64_t{height} * session.pane_strip_height / session.pane_unit;
  return static_cast<int32_t>(height - shown);
}

void PaintViewerWindow(ViewerSession& session, HostWindow& window, DrawingTarget& target) {
  const IntRect outer = window.GetRect();
  const IntRect all{0, 0, outer.x1 - outer.x0, outer.y1 - outer.y0};
  if (&window == session.Window(kDocumentWindow)) {
    // The desk first: the view paints its cells, and the window may reach past them.
    target.FillRect(all, kDeskGrey);
    if (DocumentView* view = session.document_view.Get()) view->PaintWindow(target, all);
    return;
  }
  if (&window == session.Window(kBookmarkTree)) {
    target.FillRect({-1000, -1000, 1000, 1000}, kBookmarkTreeBlue);
    return;
  }
  const ButtonImage* image = window.ViewerButtonImage();
  if (image == nullptr || image->normal == nullptr) return;
  if (&window == session.Window(kToolbarStrip)) {
    StretchButtonImage(target, *image, 0, all);
  } else if (&window == session.Window(kPaneStrip)) {
    StretchButtonImage(target, *image, PaneStripTop(session, image->height), all);
  }
}

}  // namespace

void ViewerPaint(ViewerContext& context, HostWindow* window) {
  if (window == nullptr) return;
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    DrawingTargetScope scope(session, window, 1);
    DrawingTarget* target = scope.Target();
    if (target == nullptr) return;
    PaintViewerWindow(session, *window, *target);
    scope.End();
  });
}

void ViewerResizeDocumentWindow(ViewerContext& context, int32_t width, int32_t height) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    if (DocumentView* view = session.document_view.Get()) view->ResizeWindow(width, height);
  });
}

}  // namespace scryva
