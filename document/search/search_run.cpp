#include "document/search/search_run.h"

#include "document/search/text_search_job.h"

namespace scryva {

SearchRun::SearchRun(TextSearchJob& job, const TextPosition& start, const TextPosition& stop,
                     bool collect)
    : job_(job), start_(start), stop_(stop), collect_(collect), matches_(job.Context(), 10) {}

void SearchRun::OnSearchMatch(const TextRange& match) {
  const TextPosition& key = collect_ ? match.end : match.start;
  if (SixPartKeyLess(key, start_) || SixPartKeyGreater(key, stop_)) return;
  if (collect_) {
    matches_.PushBack(match);
    return;
  }
  job_.ShowMatch(match);
}

void SearchRun::End() {
  while (!matches_.IsEmpty()) {
    const TextRange match = matches_.Back();
    job_.ShowMatch(match);
    matches_.PopBack();
  }
}

}  // namespace scryva
