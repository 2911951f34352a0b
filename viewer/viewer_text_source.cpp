#include "viewer/viewer_text_source.h"

#include "document/page_tree.h"
#include "document/selection/selection_capture.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/task_scheduler.h"
#include "viewer/viewer_document.h"

namespace scryva {

DisplayList& ViewerTextPageSource::LookupPageCache(int32_t page_index) {
  EngineContext& ctx = document_.Context();
  list_.reset();
  scope_ = ContentScopeHandle{};
  const PdfObject page = GetPageByIndex(*document_.Pdf(), page_index);
  scope_ = MakeCounted<PageContentScope>(ctx, page);
  return list_.emplace(ctx, scope_);
}

FontCache& ViewerTextPageSource::Fonts() { return document_.Caches().fonts; }

UnicodeMapCache& ViewerTextPageSource::UnicodeMaps() { return document_.Caches().unicode_maps; }

DocumentColorContext& ViewerTextPageSource::ListParameter() { return document_.Caches().colors; }

void CaptureRangeOutline(ViewerDocument& document, int32_t page, const TextRange& range,
                         const ChunkedSequence<ContentRange>* positions,
                         AccountedPtr<SelectionPath>& holder) {
  EngineContext& ctx = document.Context();
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  ViewerTextPageSource source(document);
  TextPageContext context(ctx, *document.Pdf(), arena, source);
  CaptureSelectionOnPage(context, document.PageCount(), holder, page, range, positions);
}

}  // namespace scryva
