#include "viewer/document/outline_loader.h"

#include <utility>

#include "document/outline_task.h"
#include "document/outline_tree_item.h"
#include "runtime/accounted_memory.h"
#include "runtime/task_handle.h"
#include "viewer/document/viewer_document.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_session.h"

namespace scryva {
namespace {

// The viewer's side of the outline task: the session's items and the bookmark tree window.
class SessionOutline final : public OutlineSession, private OutlineTreeView {
 public:
  SessionOutline(EngineContext& ctx, ViewerSession& session, OutlineTreeItem& holder)
      : ctx_(ctx), session_(session), holder_(holder) {}

  OutlineTreeItem*& RootItem() override { return holder_.first_child; }
  OutlineTreeView* GetTreeHelper() override {
    helper_ = HostCallGetTreeHelper(ctx_, session_.Window(kBookmarkTree));
    return helper_ != nullptr ? this : nullptr;
  }

 private:
  void InsertItem(OutlineTreeItem& item, OutlineTreeItem* parent, OutlineTreeItem* previous,
                  bool expanded) override {
    HostCallTreeItem(ctx_, helper_, &item, parent, previous, kTreeItemInsert, expanded);
  }
  void UpdateItem(OutlineTreeItem& item, OutlineTreeItem* parent, OutlineTreeItem*,
                  bool expanded) override {
    HostCallTreeItem(ctx_, helper_, &item, parent, nullptr, kTreeItemUpdate, expanded);
  }

  EngineContext& ctx_;
  ViewerSession& session_;
  OutlineTreeItem& holder_;
  TreeViewHelper* helper_ = nullptr;
};

// The outline task with its session side, which must be built before the task that uses it.
struct SessionOutlineHolder {
  SessionOutline outline;
};

class SessionOutlineTask final : private SessionOutlineHolder, public OutlineTask {
 public:
  SessionOutlineTask(EngineContext& ctx, PdfDocument& document, ViewerSession& session,
                     OutlineTreeItem& holder)
      : SessionOutlineHolder{SessionOutline(ctx, session, holder)},
        OutlineTask(ctx, document, outline) {}
};

void DeleteBookmarkItems(EngineContext& ctx, OutlineTreeItem* holder) {
  // The top-level items hang from the holder but name no parent, so a walk from the holder
  // ends after them without coming back to it: the items go first, then the holder itself.
  DeleteOutlineTree(ctx, std::exchange(holder->first_child, nullptr));
  DeleteAccounted(ctx, holder);
}

}  // namespace

void StartOutlineTask(ViewerSession& session) {
  ViewerDocument* document = session.current_document.Get();
  if (document == nullptr || document->Pdf() == nullptr) return;
  EngineContext& ctx = session.Engine();
  // The old loader goes before the items it may still be writing.
  session.outline_task.Destroy();
  session.bookmark_root.Reset(&ctx, NewOutlineTreeItem(ctx, 0, nullptr), &DeleteBookmarkItems);
  session.outline_task = MakeTask<SessionOutlineTask>(ctx, *document->Pdf(), session,
                                                      *session.bookmark_root.Get());
  session.outline_task.Start();
}

}  // namespace scryva
