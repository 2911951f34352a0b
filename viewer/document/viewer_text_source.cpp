#include "viewer/document/viewer_text_source.h"

#include "document/selection/selection_capture.h"
#include "document/text/text_page_context.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/task_scheduler.h"
#include "viewer/document/document_text_page_source.h"
#include "viewer/document/viewer_document.h"

namespace scryva {

void CaptureRangeOutline(ViewerDocument& document, int32_t page, const TextRange& range,
                         const ChunkedSequence<ContentRange>* positions,
                         AccountedPtr<SelectionPath>& holder) {
  EngineContext& ctx = document.Context();
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  DocumentTextPageSource source(*document.Pdf(), document.Caches());
  TextPageContext context(ctx, *document.Pdf(), arena, source);
  CaptureSelectionOnPage(context, document.PageCount(), holder, page, range, positions);
}

}  // namespace scryva
