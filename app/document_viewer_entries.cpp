#include "app/document_viewer_entries.h"

#include "viewer/content_page_slot_renderer.h"
#include "viewer/document_view.h"
#include "viewer/open_command.h"
#include "viewer/rendered_document_view.h"
#include "viewer/viewer_context.h"
#include "viewer/viewer_paint.h"
#include "viewer/viewer_session.h"
#include "viewer/viewer_start.h"

namespace scryva::app {

DocumentViewerEntries::DocumentViewerEntries() = default;
DocumentViewerEntries::~DocumentViewerEntries() = default;

void DocumentViewerEntries::OpenPath(ViewerContext& context, const char16_t* path) {
  ViewerSession& session = context.Session();
  renderer_ = std::make_unique<ContentPageSlotRenderer>(session.Host());
  session.make_document_view = &MakeRenderedDocumentView;
  session.page_slot_renderer = renderer_.get();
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

}  // namespace scryva::app
