#include "viewer/open/document_install.h"

#include <optional>

#include "pdf/objects/pdf_document.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"
#include "runtime/try_frame.h"
#include "viewer/document/viewer_document.h"
#include "viewer/host/viewer_host.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/session/busy_state.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_session.h"
#include "viewer/window/window_operations.h"

namespace scryva {
namespace {

void DestroyView(EngineContext& ctx, DocumentView* view) { DeleteAccounted(ctx, view); }

bool IsDictionary(const PdfObject& object) { return object.Type() == kValueDictionary; }

}  // namespace

bool DocumentHasBookmarks(ViewerDocument& document) {
  EngineContext& ctx = document.Context();
  bool has_bookmarks = false;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    const PdfObject outlines = document.Pdf()->GetCatalog().Get("Outlines");
    if (!IsDictionary(outlines) || !IsDictionary(outlines.Get("First"))) return;
    has_bookmarks = IsDictionary(outlines.Get("Last"));
  });
  if (error && (error->IsRuntime(kCancelled) || error->IsRuntime(kOutOfMemory))) {
    ThrowError(ctx, *error);
  }
  return has_bookmarks && !error;
}

void StopTextSearch(ViewerSession& session) {
  if (session.stop_text_search != nullptr) {
    session.stop_text_search(session);
    return;
  }
  session.search_job.Reset();
  if (session.search_mode) LeaveSearchMenuMode(session);
}

bool CreateDocumentView(ViewerSession& session, ViewerDocument* document) {
  if (document != nullptr && document == session.current_document.Get()) return true;
  EngineContext& ctx = session.Engine();
  bool made = document == nullptr;
  TryRun(ctx, [&] {
    StopTextSearch(session);
    session.shown_page = -1;
    session.page_count = document != nullptr ? document->PageCount() : 0;
    IntRect window;
    HostCallGetWindowRect(ctx, session.Window(kDocumentWindow), window);
    int32_t bar_height = 0;
    int32_t bar_width = 0;
    HostCallGetScrollBarSizes(ctx, session.Window(kDocumentWindow), bar_height, bar_width);
    DocumentView* view = nullptr;
    if (document != nullptr && session.make_document_view != nullptr) {
      const DocumentViewRequest request{ctx,
                                        *document,
                                        session,
                                        window.x1 - window.x0,
                                        window.y1 - window.y0,
                                        1,
                                        bar_height,
                                        1,
                                        bar_width};
      view = session.make_document_view(request);
    }
    session.document_view.Reset(&ctx, view, &DestroyView);
    if (view != nullptr) {
      view->StartFirstUpdate();
      made = true;
    }
    session.page_number_refresh_forced = true;
  });
  return made;
}

void InstallOpenedDocument(ViewerSession& session, ViewerDocument& document) {
  EngineContext& ctx = session.Engine();
  const bool has_bookmarks = DocumentHasBookmarks(document);
  session.has_bookmarks = has_bookmarks;

  // What belonged to the old document ends before the new view exists.
  session.properties_task.Destroy();
  session.outline_task.Destroy();
  session.search_job.Reset();
  session.document_view.Reset();
  OwnedSlot<ViewerDocument> none;
  InstallDocument(session.current_document, none);
  session.current_path.clear();

  RefitViewerWindows(session);
  // Without a view the document would stay current with nothing to show it, and its path would
  // never open again: the open fails instead.
  if (!CreateDocumentView(session, &document)) ThrowRuntimeError(ctx, kOutOfMemory);

  InstallDocument(session.current_document, session.pending_document);
  InstallDocument(session.pending_document, none);
  session.current_path = session.pending_path;
  session.pending_path.clear();

  session.clearing_bookmark_tree = true;
  HostCallClearTree(ctx, session.Window(kBookmarkTree));
  session.clearing_bookmark_tree = false;
  session.bookmark_root.Reset();
  if (has_bookmarks && session.start_outline_task != nullptr) session.start_outline_task(session);
  UpdatePageNumberControl(session, session.shown_page, session.current_zoom);
  session.open_finished = true;
  session.open_succeeded = true;
  CallOnMainTask(ctx, [&] { SwitchLanguage(session, session.Host().GetLanguageIndex()); });
}

}  // namespace scryva
