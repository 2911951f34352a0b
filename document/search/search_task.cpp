#include "document/search/search_task.h"

#include "document/search/search_pages.h"
#include "document/search/text_search_job.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

SearchTask::SearchTask(EngineContext& ctx, TextSearchJob& job, const TextPosition& start,
                       bool backwards, size_t stack_size)
    : Task(ctx, kArenaBlockSize, kArenaLargeThreshold, stack_size),
      job_(job),
      start_(start),
      backwards_(backwards) {}

void SearchTask::Run(EngineContext& ctx) {
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] { RunTextSearch(); });
  if (!error) return;
  job_.SetEndError(*error);
  // A cancelled search (Cancel, another document) ends without a word.
  if (!IsQuietError(*error)) job_.Session().ReportSearchFailure();
  ThrowError(ctx, *error);
}

void SearchTask::RunTextSearch() {
  TextSearchSession& session = job_.Session();
  const TextPosition zero = PageStartPosition(0);
  const TextPosition end = PageEndPosition(job_.PageContext().Document().PageCount() - 1);
  if (!backwards_) {
    SearchPageRange(job_, start_, end, false);
    const bool done = SameTextPosition(start_, zero) || !session.AskResumeSearchFromBeginning();
    if (!done) SearchPageRange(job_, zero, start_, false);
  } else {
    SearchPageRange(job_, zero, start_, true);
    const bool done = SameTextPosition(start_, end) || !session.AskResumeSearchFromEnd();
    if (!done) SearchPageRange(job_, start_, end, true);
  }
  session.ReportSearchMatchCount(job_.MatchCount());
}

}  // namespace scryva
