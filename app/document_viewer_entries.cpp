#include "app/document_viewer_entries.h"

#include "runtime/fixed_rect.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/content_page_slot_renderer.h"
#include "viewer/document_view.h"
#include "viewer/host/host_window.h"
#include "viewer/navigation/bookmark_commands.h"
#include "viewer/navigation/document_actions.h"
#include "viewer/outline_loader.h"
#include "viewer/open_command.h"
#include "viewer/rendered_document_view.h"
#include "viewer/viewer_context.h"
#include "viewer/viewer_paint.h"
#include "viewer/viewer_session.h"
#include "viewer/viewer_start.h"

namespace scryva::app {
namespace {

// What the stand-in still does: it shows and hides its bookmark pane, switches full screen
// and quits with its own windows.
bool StandInCommand(uint32_t command) {
  return command == kCommandExit || command == kCommandFullScreen ||
         command == kCommandBookmarks || command == kCommandCancel;
}

ScrollStep StepOf(ViewerScroll step) {
  switch (step) {
    case ViewerScroll::kLineUp: return ScrollStep::kLineUp;
    case ViewerScroll::kLineDown: return ScrollStep::kLineDown;
    case ViewerScroll::kLineLeft: return ScrollStep::kLineLeft;
    case ViewerScroll::kLineRight: return ScrollStep::kLineRight;
    case ViewerScroll::kPageUp: return ScrollStep::kPageUp;
    case ViewerScroll::kPageDown: return ScrollStep::kPageDown;
    case ViewerScroll::kPageLeft: return ScrollStep::kPageLeft;
    case ViewerScroll::kPageRight: return ScrollStep::kPageRight;
  }
  return ScrollStep::kLineDown;
}

}  // namespace

DocumentViewerEntries::DocumentViewerEntries() = default;
DocumentViewerEntries::~DocumentViewerEntries() = default;

void DocumentViewerEntries::OpenPath(ViewerContext& context, const char16_t* path) {
  ViewerSession& session = context.Session();
  renderer_ = std::make_unique<ContentPageSlotRenderer>(session.Host());
  session.make_document_view = &MakeRenderedDocumentView;
  session.page_slot_renderer = renderer_.get();
  session.start_outline_task = &StartOutlineTask;
  session.follow_open_action = &FollowOpenActionOfView;
  session.reflow_from_document = true;
  opening_ = path != nullptr && path[0] != 0;
  ViewerOpenPath(context, path);
}

void DocumentViewerEntries::ReopenDocument(ViewerContext& context, const char16_t* path) {
  ViewerReopenDocument(context, path);
}

bool DocumentViewerEntries::StartSettled(ViewerContext& context) {
  ViewerSession& session = context.Session();
  if (opening_ && !session.open_finished) return false;
  const DocumentView* view = session.document_view.Get();
  return view == nullptr || view->Settled();
}

void DocumentViewerEntries::Resize(ViewerContext& context, HostWindow* window, int32_t width,
                                   int32_t height) {
  if (window != nullptr && window == context.Session().Window(kDocumentWindow)) {
    // The view takes its scroll bars off the window's size itself, as it did when it was made;
    // the client size the message carries is already less the bars that show.
    const IntRect outer = window->GetRect();
    if (!RectIsEmpty(outer)) {
      width = outer.x1 - outer.x0;
      height = outer.y1 - outer.y0;
    }
    ViewerResizeDocumentWindow(context, width, height);
    return;
  }
  StandInViewer::Resize(context, window, width, height);
}

void DocumentViewerEntries::Paint(ViewerContext& context, HostWindow* window) {
  if (window != nullptr && window == context.Session().Window(kDocumentWindow)) {
    ViewerPaint(context, window);
    return;
  }
  StandInViewer::Paint(context, window);
}

void DocumentViewerEntries::Command(ViewerContext& context, uint32_t command) {
  if (StandInCommand(command) || !IsViewerCommand(command)) {
    StandInViewer::Command(context, command);
    return;
  }
  ViewerCommand(context, command);
}

void DocumentViewerEntries::Scroll(ViewerContext& context, HostWindow* window,
                                   ViewerScroll step) {
  if (window != nullptr && window == context.Session().Window(kDocumentWindow)) {
    ViewerScrollStep(context, StepOf(step));
    return;
  }
  StandInViewer::Scroll(context, window, step);
}

void DocumentViewerEntries::ScrollTo(ViewerContext& context, HostWindow* window, bool vertical,
                                     int32_t position, int32_t page, int32_t range) {
  if (window != nullptr && window == context.Session().Window(kDocumentWindow)) {
    if (vertical) {
      ViewerScrollToY(context, position, page, range);
    } else {
      ViewerScrollToX(context, position, page, range);
    }
    return;
  }
  StandInViewer::ScrollTo(context, window, vertical, position, page, range);
}

void DocumentViewerEntries::BookmarkSelected(ViewerContext& context) {
  ViewerBookmarkSelected(context);
}

void DocumentViewerEntries::PageNumberEnter(ViewerContext& context, HostWindow* edit) {
  ViewerPageNumberEnter(context, edit);
}

}  // namespace scryva::app
