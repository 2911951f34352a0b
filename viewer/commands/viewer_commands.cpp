#include "viewer/commands/viewer_commands.h"

#include "viewer/commands/document_properties.h"
#include "viewer/commands/find_command.h"
#include "viewer/commands/navigation_dialogs.h"
#include "viewer/host/viewer_host.h"
#include "viewer/menus/viewer_messages.h"
#include "viewer/navigation/bookmark_commands.h"
#include "viewer/open/document_install.h"
#include "viewer/open/open_command.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/command_functors.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/view/view_zoom.h"
#include "viewer/window/window_operations.h"

namespace scryva {
namespace {

void ToggleBookmarkPane(ViewerSession& session) {
  if (session.toggle_bookmark_pane != nullptr) session.toggle_bookmark_pane(session);
}

void FindNext(ViewerSession& session) {
  // The search reads the document view: without one there is nothing to search in.
  if (SessionDocumentView(session) == nullptr) return;
  if (!session.search_string || session.search_string->empty()) return;
  if (session.start_text_search != nullptr) session.start_text_search(session);
}

void PostZoomMode(ViewerSession& session, int32_t zoom_mode) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    PostSetZoomMode(*view, zoom_mode, 0);
  }
}

}  // namespace

void DispatchViewerCommand(ViewerSession& session, uint32_t id) {
  switch (id) {
    case kCommandExit:
      DestroyViewerWindows(session);
      session.Host().Quit();
      break;
    case kCommandZoomIn: PostZoomIn(session); break;
    case kCommandZoomOut: PostZoomOut(session); break;
    case kCommandQuickZoom: PostToggleZoomRectangleMode(session); break;
    case kCommandZoomTo: RunZoomDialog(session); break;
    case kCommandFitScreen: PostZoomMode(session, kZoomFitPage); break;
    case kCommandFitWidth: PostZoomMode(session, kZoomFitWidth); break;
    case kCommandFindText: RunFindDialog(session); break;
    case kCommandFindNext: FindNext(session); break;
    case kCommandRotateRight: PostRotateRight(session); break;
    case kCommandRotateLeft: PostRotateLeft(session); break;
    case kCommandSinglePage: PostSetLayoutMode(session, kLayoutSinglePage); break;
    case kCommandContinuous: PostSetLayoutMode(session, kLayoutContinuous); break;
    case kCommandReflow:
      if (session.mode.reflow) PostSetLayoutMode(session, kLayoutReflowContinuous);
      break;
    case kCommandFullScreen: SetFullScreenState(session, !session.full_screen); break;
    case kCommandGoToPage: RunGoToPageDialog(session); break;
    case kCommandNextPage: PostNextPage(session, nullptr); break;
    case kCommandPreviousPage: PostPreviousPage(session, nullptr); break;
    case kCommandFirstPage: PostFirstPage(session, nullptr); break;
    case kCommandLastPage: PostLastPage(session, nullptr); break;
    case kCommandOpen: RunOpenCommand(session, false, nullptr); break;
    case kCommandBookmarks:
    case kCommandCancel:
      ToggleBookmarkPane(session);
      break;
    case kCommandCancelSearch:
      if (session.search_mode) StopTextSearch(session);
      break;
    case kCommandAbout: RunAboutDialog(session); break;
    case kCommandSelect: FollowSelectedBookmark(session, true); break;
    case kCommandDetails: RunDetailsDialog(session); break;
    default: break;
  }
}

void ViewerCommand(ViewerContext& context, uint32_t id) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] { DispatchViewerCommand(session, id); });
}

void ViewerScrollToX(ViewerContext& context, int32_t position, int32_t page, int32_t range) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    if (RenderedDocumentView* view = SessionDocumentView(session)) {
      PostHorizontalScrollPosition(*view, position, page, range);
    }
  });
}

void ViewerScrollToY(ViewerContext& context, int32_t position, int32_t page, int32_t range) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    if (RenderedDocumentView* view = SessionDocumentView(session)) {
      PostVerticalScrollPosition(*view, position, page, range);
    }
  });
}

void ViewerScrollStep(ViewerContext& context, ScrollStep step) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    switch (step) {
      case ScrollStep::kLineUp: ViewerLineUp(session); break;
      case ScrollStep::kLineDown: ViewerLineDown(session); break;
      case ScrollStep::kLineLeft: ViewerLineLeft(session); break;
      case ScrollStep::kLineRight: ViewerLineRight(session); break;
      case ScrollStep::kPageUp: ViewerPageUp(session); break;
      case ScrollStep::kPageDown: ViewerPageDown(session); break;
      case ScrollStep::kPageLeft: ViewerPageLeft(session); break;
      case ScrollStep::kPageRight: ViewerPageRight(session); break;
    }
  });
}

void ViewerPageNumberEnter(ViewerContext& context, HostWindow* control) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] { GoToEnteredPage(session, control); });
}

}  // namespace scryva
