#include "app/document_viewer_entries.h"

#include "runtime/fixed_rect.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/document/outline_loader.h"
#include "viewer/host/host_window.h"
#include "viewer/input/key_input.h"
#include "viewer/input/pen_input.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/navigation/bookmark_commands.h"
#include "viewer/navigation/document_actions.h"
#include "viewer/open/open_command.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/session/document_view.h"
#include "viewer/session/time_slice_timer.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/start/viewer_start.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/window/viewer_paint.h"
#include "viewer/window/window_operations.h"

namespace scryva::app {
namespace {

// The scroll bars scroll the document: a bar of another window (the bookmark tree's) scrolls
// that window by itself.
bool ScrollsTheDocument(ViewerContext& context, HostWindow* window) {
  return window == nullptr || window == context.Session().Window(kDocumentWindow);
}

ViewerKeyId KeyOf(ViewerKey key) {
  switch (key) {
    case ViewerKey::kPageUp: return ViewerKeyId::kPageUp;
    case ViewerKey::kPageDown: return ViewerKeyId::kPageDown;
    case ViewerKey::kHome: return ViewerKeyId::kHome;
    case ViewerKey::kEnd: return ViewerKeyId::kEnd;
    case ViewerKey::kLeft: return ViewerKeyId::kLeft;
    case ViewerKey::kRight: return ViewerKeyId::kRight;
    case ViewerKey::kUp: return ViewerKeyId::kUp;
    case ViewerKey::kDown: return ViewerKeyId::kDown;
  }
  return ViewerKeyId::kDown;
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

bool DocumentViewerEntries::StartOpened(ViewerContext& context) {
  return !opening_ || context.Session().open_finished;
}

bool DocumentViewerEntries::StartSettled(ViewerContext& context) {
  if (!StartOpened(context)) return false;
  const DocumentView* view = context.Session().document_view.Get();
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
  // Only the main window lays out children; other windows have nothing to follow.
  ViewerResize(context, window, width, height);
}

void DocumentViewerEntries::Paint(ViewerContext& context, HostWindow* window) {
  ViewerPaint(context, window);
}

void DocumentViewerEntries::Command(ViewerContext& context, uint32_t command) {
  ViewerCommand(context, command);
}

void DocumentViewerEntries::ControlCommand(ViewerContext& context, HostWindow* control) {
  ViewerControlCommand(context, control);
}

void DocumentViewerEntries::CharKey(ViewerContext& context, uint32_t key) {
  ViewerCharKey(context, key);
}

void DocumentViewerEntries::Key(ViewerContext& context, HostWindow* window, ViewerKey key) {
  scryva::ViewerKey(context, window, KeyOf(key));
}

void DocumentViewerEntries::Pen(ViewerContext& context, ViewerPen action, int32_t x, int32_t y,
                                HostWindow* window) {
  switch (action) {
    case ViewerPen::kDown: ViewerPenDown(context, x, y, window); break;
    case ViewerPen::kDoubleTap: ViewerPenDoubleTap(context, x, y, window); break;
    case ViewerPen::kMove: ViewerPenMove(context, x, y, window); break;
    case ViewerPen::kUp: ViewerPenUp(context, x, y, window); break;
  }
}

void DocumentViewerEntries::CaptureLost(ViewerContext& context) { ViewerCaptureLost(context); }

void DocumentViewerEntries::Scroll(ViewerContext& context, HostWindow* window,
                                   ViewerScroll step) {
  if (ScrollsTheDocument(context, window)) ViewerScrollStep(context, StepOf(step));
}

void DocumentViewerEntries::ScrollTo(ViewerContext& context, HostWindow* window, bool vertical,
                                     int32_t position, int32_t page, int32_t range) {
  if (!ScrollsTheDocument(context, window)) return;
  if (vertical) {
    ViewerScrollToY(context, position, page, range);
  } else {
    ViewerScrollToX(context, position, page, range);
  }
}

MenuNode* DocumentViewerEntries::GetPopupItems(ViewerContext& context, uint32_t popup) {
  return ViewerGetPopupItems(context, popup);
}

void DocumentViewerEntries::RestoreFocus(ViewerContext& context) { ViewerRestoreFocus(context); }

void DocumentViewerEntries::OnControlFocus(ViewerContext& context, HostWindow* control) {
  ViewerOnControlFocus(context, control);
}

int32_t DocumentViewerEntries::DrawButton(ViewerContext& context, HostWindow* button,
                                          int32_t pressed) {
  return ViewerDrawButton(context, button, pressed);
}

void DocumentViewerEntries::SetBackground(ViewerContext& context, bool background) {
  ViewerSetBackground(context, background);
}

void DocumentViewerEntries::TrimCaches(ViewerContext& context) { ViewerTrimCaches(context); }

void DocumentViewerEntries::BookmarkSelected(ViewerContext& context) {
  ViewerBookmarkSelected(context);
}

void DocumentViewerEntries::PageNumberEnter(ViewerContext& context, HostWindow* edit) {
  ViewerPageNumberEnter(context, edit);
}

}  // namespace scryva::app
