#include "document/reflow/reflow_page.h"

#include "content/replay/display_list_replay.h"
#include "document/page_tree.h"
#include "document/reflow/image_box_consumer.h"
#include "document/reflow/reflow_capture_consumer.h"
#include "pdf/objects/linearization_hints.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

ReflowScratchHandle ReflowPage(TextPageContext& page, int32_t page_index) {
  EngineContext& ctx = page.Context();
  ReflowScratchHandle scratch = MakeCounted<ReflowScratch>(ctx, ctx, page_index);
  ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
  RequestPageData(page.Document(), page_index);
  const PdfObject dictionary = GetPageByIndex(page.Document(), page_index);
  DisplayList& content = page.Source().LookupPageCache(page_index);
  // First the pictures and links, which the capture measures its lines against.
  ImageBoxConsumer images(page, page_index, &content.Scope(), dictionary);
  RunContentStream(content, images);
  ReflowCaptureConsumer capture(page, &content.Scope(), page_index, *scratch,
                                images.ImageBoxes(), images.LinkRectangles());
  RunContentForTextExtract(capture, content);
  capture.EndCapturePage();
  return scratch;
}

}  // namespace scryva
