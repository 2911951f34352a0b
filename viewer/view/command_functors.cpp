#include "viewer/view/command_functors.h"

#include "runtime/try_frame.h"
#include "viewer/host/viewer_host.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/page_navigation.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/view/view_command_posting.h"
#include "viewer/view/view_scrolling.h"
#include "viewer/view/view_zoom.h"

namespace scryva {
namespace {

// --- The callbacks, one per view operation, in the shapes their wrappers call.

void NextPageCall(RenderedDocumentView& view) { NextPage(view.State()); }
void PreviousPageCall(RenderedDocumentView& view) { PreviousPage(view.State()); }
void LastPageCall(RenderedDocumentView& view) { GoToLastPage(view.State()); }
void GoToPageCall(RenderedDocumentView& view, int32_t page) { GoToPage(view.State(), page, true); }
void ZoomInCall(RenderedDocumentView& view) { ZoomIn(view.State()); }
void ZoomOutCall(RenderedDocumentView& view) { ZoomOut(view.State()); }
void SetZoomModeCall(RenderedDocumentView& view, int32_t mode, int32_t scale) {
  SetZoomMode(view.State(), mode, scale);
}
void RotateLeftCall(uint8_t, RenderedDocumentView& view) { RotateLeft(view.State()); }
void RotateRightCall(uint8_t, RenderedDocumentView& view) { RotateRight(view.State()); }
void SetLayoutModeCall(RenderedDocumentView& view, int32_t mode) {
  SetLayoutMode(view.State(), mode);
}
void HorizontalBarCall(RenderedDocumentView& view, uint8_t, int32_t position, int32_t page,
                       int32_t range) {
  SetHorizontalScrollPosition(view.State(), {position, page, range});
}
void VerticalBarCall(RenderedDocumentView& view, uint8_t, int32_t position, int32_t page,
                     int32_t range) {
  SetVerticalScrollPosition(view.State(), {position, page, range});
}
void ScrollLeftCall(uint8_t, RenderedDocumentView& view, int64_t distance, uint8_t) {
  ScrollLeft(view.State(), distance);
}
void ScrollRightCall(uint8_t, RenderedDocumentView& view, int64_t distance, uint8_t) {
  ScrollRight(view.State(), distance);
}
void ScrollUpCall(uint8_t, RenderedDocumentView& view, int64_t distance, uint8_t) {
  ScrollUp(view.State(), distance);
}
void ScrollDownCall(uint8_t, RenderedDocumentView& view, int64_t distance, uint8_t) {
  ScrollDown(view.State(), distance);
}

bool FromOtherWindow(ViewerSession& session, HostWindow* source) {
  return source != nullptr && source != session.Window(kDocumentWindow);
}

int32_t Dpi(ViewerSession& session) { return session.Host().GetScreenDpi(); }

}  // namespace

RenderedDocumentView* SessionDocumentView(ViewerSession& session) {
  return dynamic_cast<RenderedDocumentView*>(session.document_view.Get());
}

void PostNextPage(ViewerSession& session, HostWindow*) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    RunOrPostViewCall1(&NextPageCall, *view);
  }
}

void PostPreviousPage(ViewerSession& session, HostWindow*) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    RunOrPostViewCall1(&PreviousPageCall, *view);
  }
}

void PostFirstPage(ViewerSession& session, HostWindow* source) {
  if (FromOtherWindow(session, source)) return;
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    RunOrPostViewCommand(&GoToPageCall, *view, 0);
  }
}

void PostLastPage(ViewerSession& session, HostWindow* source) {
  if (FromOtherWindow(session, source)) return;
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    RunOrPostViewCall1(&LastPageCall, *view);
  }
}

void PostGoToPage(RenderedDocumentView& view, int32_t page_index) {
  RunOrPostViewCommand(&GoToPageCall, view, page_index);
}

void PostZoomIn(ViewerSession& session) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    RunOrPostViewCall1(&ZoomInCall, *view);
  }
}

void PostZoomOut(ViewerSession& session) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    RunOrPostViewCall1(&ZoomOutCall, *view);
  }
}

void PostSetZoomMode(RenderedDocumentView& view, int32_t zoom_mode, int32_t scale) {
  RunOrPostViewCall3(&SetZoomModeCall, view, zoom_mode, scale);
}

void PostRotateLeft(ViewerSession& session) {
  RenderedDocumentView* view = SessionDocumentView(session);
  if (view == nullptr) return;
  TryRun(session.Engine(), [&] { RunOrPostViewCall2B(&RotateLeftCall, 0, *view); });
}

void PostRotateRight(ViewerSession& session) {
  RenderedDocumentView* view = SessionDocumentView(session);
  if (view == nullptr) return;
  TryRun(session.Engine(), [&] { RunOrPostViewCall2B(&RotateRightCall, 0, *view); });
}

void PostSetLayoutMode(ViewerSession& session, int32_t layout_mode) {
  RenderedDocumentView* view = SessionDocumentView(session);
  if (view == nullptr) return;
  TryRun(session.Engine(),
         [&] { RunOrPostViewCommand(&SetLayoutModeCall, *view, layout_mode); });
}

void PostHorizontalScrollPosition(RenderedDocumentView& view, int32_t position, int32_t page,
                                  int32_t range) {
  const ScrollBarValues bar = ClampScrollBarValues(position, page, range);
  RunOrPostViewCall5B(&HorizontalBarCall, view, 0, bar.position, bar.page, bar.range);
}

void PostVerticalScrollPosition(RenderedDocumentView& view, int32_t position, int32_t page,
                                int32_t range) {
  const ScrollBarValues bar = ClampScrollBarValues(position, page, range);
  RunOrPostViewCall5B(&VerticalBarCall, view, 0, bar.position, bar.page, bar.range);
}

void PostScrollLeft(RenderedDocumentView& view, int64_t distance) {
  RunOrPostViewCall5A(&ScrollLeftCall, 0, view, distance, 0);
}

void PostScrollRight(RenderedDocumentView& view, int64_t distance) {
  RunOrPostViewCall5A(&ScrollRightCall, 0, view, distance, 0);
}

void PostScrollUp(RenderedDocumentView& view, int64_t distance) {
  RunOrPostViewCall5A(&ScrollUpCall, 0, view, distance, 0);
}

void PostScrollDown(RenderedDocumentView& view, int64_t distance) {
  RunOrPostViewCall5A(&ScrollDownCall, 0, view, distance, 0);
}

void ViewerLineUp(ViewerSession& session) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    PostScrollUp(*view, LineStep(Dpi(session)));
  }
}

void ViewerLineDown(ViewerSession& session) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    PostScrollDown(*view, LineStep(Dpi(session)));
  }
}

void ViewerLineLeft(ViewerSession& session) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    PostScrollLeft(*view, LineStep(Dpi(session)));
  }
}

void ViewerLineRight(ViewerSession& session) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    PostScrollRight(*view, LineStep(Dpi(session)));
  }
}

void ViewerPageUp(ViewerSession& session) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    PostScrollUp(*view, PageStepVertical(view->State(), Dpi(session)));
  }
}

void ViewerPageDown(ViewerSession& session) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    PostScrollDown(*view, PageStepVertical(view->State(), Dpi(session)));
  }
}

void ViewerPageLeft(ViewerSession& session) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    PostScrollLeft(*view, PageStepHorizontal(view->State(), Dpi(session)));
  }
}

void ViewerPageRight(ViewerSession& session) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    PostScrollRight(*view, PageStepHorizontal(view->State(), Dpi(session)));
  }
}

void PostToggleZoomRectangleMode(ViewerSession& session) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    PostViewCallback(*view, &RenderedDocumentView::ToggleZoomRectangleMode, 0);
  }
}

}  // namespace scryva
