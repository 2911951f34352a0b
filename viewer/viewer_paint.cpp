#include "viewer/viewer_paint.h"

#include "viewer/application_entry.h"
#include "viewer/drawing_target_scope.h"
#include "viewer/host/drawing_target.h"
#include "viewer/host/host_window.h"
#include "viewer/viewer_context.h"
#include "viewer/viewer_session.h"

namespace scryva {

namespace {

constexpr RgbColor kDeskGrey{128, 128, 128};

}  // namespace

void ViewerPaint(ViewerContext& context, HostWindow* window) {
  if (window == nullptr) return;
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    DrawingTargetScope scope(session, window, 1);
    DrawingTarget* target = scope.Target();
    if (target == nullptr) return;
    const IntRect outer = window->GetRect();
    const IntRect all{0, 0, outer.x1 - outer.x0, outer.y1 - outer.y0};
    if (window != session.Window(kDocumentWindow)) {
      target->FillRect(all, {255, 255, 255});
    } else {
      // The desk first: the view paints its cells, and the window may reach past them.
      target->FillRect(all, kDeskGrey);
      if (DocumentView* view = session.document_view.Get()) view->PaintWindow(*target, all);
    }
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
