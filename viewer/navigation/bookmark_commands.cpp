#include "viewer/navigation/bookmark_commands.h"

#include <optional>

#include "document/outline_item_dictionary.h"
#include "document/outline_tree_item.h"
#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"
#include "runtime/try_frame.h"
#include "viewer/document/viewer_document.h"
#include "viewer/host/tree_view_helper.h"
#include "viewer/navigation/document_actions.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/busy_state.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/command_functors.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/view/view_command_posting.h"

namespace scryva {

void ActivateOutlineItem(ViewerSession& session, OutlineTreeItem* item) {
  RenderedDocumentView* view = SessionDocumentView(session);
  if (view == nullptr || item == nullptr || !item->loaded) return;
  EngineContext& ctx = session.Engine();
  ViewerBeginBusy(session, false);
  std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    const PdfObject entry = OutlineItemDictionary(*view->State().Document().Pdf(), *item);
    FollowOutlineEntry(*view, entry);
  });
  const std::optional<ErrorRecord> ending = TryRun(ctx, [&] { ViewerEndBusy(session, false); });
  if (!error) error = ending;
  // A cancelled task must end: the view that owns it may be gone by the time it resumes.
  if (error && error->IsRuntime(kCancelled)) ThrowError(ctx, *error);
}

void FollowBookmarkItem(ViewerSession& session, OutlineTreeItem* item, bool from_select) {
  if (item == nullptr || !item->loaded) return;
  RenderedDocumentView* view = SessionDocumentView(session);
  if (view == nullptr) return;
  RunOrPostViewCall(*view, [&session, item](RenderedDocumentView&) {
    ActivateOutlineItem(session, item);
  });
  if (!session.mode.bookmark_pane && from_select && session.toggle_bookmark_pane != nullptr) {
    session.toggle_bookmark_pane(session);
  }
}

void FollowSelectedBookmark(ViewerSession& session, bool from_select) {
  HostWindow* tree = session.Window(kBookmarkTree);
  if (tree == nullptr) return;
  EngineContext& ctx = session.Engine();
  TreeViewHelper* helper = HostCallGetTreeHelper(ctx, tree);
  OutlineTreeItem* item =
      helper != nullptr ? CallOnMainTask(ctx, [&] { return helper->SelectedItem(); }) : nullptr;
  if (item != nullptr) FollowBookmarkItem(session, item, from_select);
}

void ViewerBookmarkSelected(ViewerContext& context) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    if (session.mode.bookmark_pane && !session.clearing_bookmark_tree) {
      FollowSelectedBookmark(session, false);
    }
  });
}

}  // namespace scryva
