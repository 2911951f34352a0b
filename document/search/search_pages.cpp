#include "document/search/search_pages.h"

#include "document/search/search_queue.h"
#include "document/search/text_search_consumer.h"
#include "document/search/text_search_job.h"
#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// Asking for a page's bytes ahead only speeds the reading up: hint tables too damaged to say
// where the page lies leave the page to be read as it comes.
void RequestPageDataIfHinted(PdfDocument& document, int32_t page) {
  EngineContext& ctx = document.Context();
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] { RequestPageData(document, page); });
  if (error && !error->IsRuntime(kMalformed)) ThrowError(ctx, *error);
}

}  // namespace

void SearchPages(TextSearchJob& job, SearchRun& run, int32_t page) {
  EngineContext& ctx = job.Context();
  TextPageContext& context = job.PageContext();
  PdfDocument& document = context.Document();
  // The queue lives as long as the pages it spans; each page's capture has its own
  // checkpoint on the task's arena.
  ArenaCheckpoint queue_scope(context.CaptureArena());
  SearchQueue queue(ctx, context.CaptureArena(), job.Pattern(), run);
  const int32_t last = document.PageCount() - 1;
  for (int32_t p = page;; ++p) {
    {
      ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
      if (!job.Session().LoadPageGeometry(p)) break;
      if (document.IsLinearized()) RequestPageDataIfHinted(document, p);
      DisplayList& content = context.Source().LookupPageCache(p);
      TextSearchConsumer consumer(context, &content.Scope(), p, job.Pattern(), queue);
      RunContentForTextExtract(consumer, content);
      consumer.EndPage();
    }
    const bool settled = queue.Flush();
    if (p >= last || settled) break;
  }
  run.End();
}

void SearchPageRange(TextSearchJob& job, const TextPosition& start, const TextPosition& stop,
                     bool backwards) {
  SearchRun run(job, start, stop, backwards);
  int32_t last = stop.PageIndex();
  if (SameTextPosition(stop, PageStartPosition(last))) --last;
  if (!backwards) {
    for (int32_t p = start.PageIndex(); p <= last; ++p) SearchPages(job, run, p);
  } else {
    for (int32_t p = last; p >= start.PageIndex(); --p) SearchPages(job, run, p);
  }
}

}  // namespace scryva
