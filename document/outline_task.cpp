#include "document/outline_task.h"

#include "document/outline_sync.h"
#include "pdf/objects/linearization_hints.h"
#include "runtime/task_scheduler.h"
#include "runtime/try_frame.h"

namespace scryva {

OutlineTask::OutlineTask(EngineContext& ctx, PdfDocument& document, OutlineSession& session)
    : Task(ctx, kArenaBlockSize, kArenaLargeThreshold, kStackSize),
      document_(document),
      session_(session) {}

void OutlineTask::Run(EngineContext& ctx) {
  end_error_ = TryRun(ctx, [&] { LoadOutline(); });
}

void OutlineTask::LoadOutline() {
  if (document_.IsLinearized()) RequestOutlineData(document_);
  const OptionalObject outlines = document_.GetCatalog().GetOptionalDictionary("Outlines");
  const OptionalObject first =
      outlines ? outlines->GetOptionalDictionary("First") : OptionalObject();
  if (!first) {
    passes_done_ = 2;
    return;
  }
  ReadOutlineItems(*this, nullptr, first, /*open_only=*/true, &top_level_);
  passes_done_ = 1;
  // Let the user interface show the first pass before the rest is read.
  Context().Scheduler().SwitchTask();
  ReadOutlineItems(*this, nullptr, first, /*open_only=*/false, &top_level_);
  passes_done_ = 2;
}

OutlineWalkItem* OutlineTask::SyncItem(const PdfObject& item, OutlineWalkItem* parent,
                                       OutlineWalkItem* previous, int32_t index,
                                       bool has_children, bool has_successor, bool open) {
  // The walk hands back only items that this function gave it.
  return SyncOutlineTreeItem(session_, item, static_cast<OutlineTreeItem*>(parent),
                             static_cast<OutlineTreeItem*>(previous), index, has_children,
                             has_successor, open);
}

}  // namespace scryva
